/*
 * Runs the work on a new thread while the calling thread keeps dispatching messages under a
 * FileDialogBlock, then joins the thread and rethrows on the caller whatever the work threw.
 */
#include "ui/EditorBlockedWork.h"

#include "ui/FileDialogBlock.h"

#include <atomic>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>

void runWithEditorBlocked (juce::Component* partOfTheWindow, const std::function<void()>& work)
{
    std::atomic<bool> done { false };
    std::exception_ptr error;
    std::thread worker;

    try
    {
        worker = std::thread ([&]
        {
            try
            {
                work();
            }
            catch (...)
            {
                // Caught on the worker and kept, so the exception is rethrown on the caller's
                // thread after the join.
                error = std::current_exception();
            }

            done = true;
        });
    }
    catch (const std::system_error&)
    {
        // No thread could be started, so the work runs here, with nothing blocked.
        work();
        return;
    }

    {
        std::optional<FileDialogBlock> block;

        if (partOfTheWindow != nullptr)
            block.emplace (*partOfTheWindow);

        // A quit request ends the dispatching, not the wait: the work still owns what it reads.
        while (! done)
            if (! juce::MessageManager::getInstance()->runDispatchLoopUntil (10))
                break;
    }

    // Joined even when a quit ended the loop early, because the work still refers to this
    // function's locals.
    worker.join();

    if (error != nullptr)
        std::rethrow_exception (error);
}
