#include "engine/DecoderAllowance.h"

#include <opencv2/core.hpp>

namespace
{
thread_local DecoderAllowance* innermost = nullptr;

std::uint64_t matrixBytes (int dims, const int* sizes, int type)
{
    std::uint64_t bytes = (std::uint64_t) CV_ELEM_SIZE (type);

    for (int i = 0; i < dims; ++i)
        if (sizes[i] < 0 || __builtin_mul_overflow (bytes, (std::uint64_t) sizes[i], &bytes))
            return UINT64_MAX;

    return bytes;
}
} // namespace

// The library's own allocator, asked only after the innermost allowance of the allocating thread
// has granted the bytes. Its matrices record the library's allocator as theirs, so they are
// freed by it, and this one need not outlive them.
class BoundedMatAllocator final : public cv::MatAllocator
{
public:
    cv::UMatData* allocate (int dims, const int* sizes, int type, void* data, size_t* step,
                            cv::AccessFlag flags, cv::UMatUsageFlags usage) const override
    {
        if (data == nullptr && innermost != nullptr && ! innermost->take (matrixBytes (dims, sizes, type)))
            CV_Error (cv::Error::StsNoMem, "the picture is larger than its header showed");

        return cv::Mat::getStdAllocator()->allocate (dims, sizes, type, data, step, flags, usage);
    }

    bool allocate (cv::UMatData* data, cv::AccessFlag flags, cv::UMatUsageFlags usage) const override
    {
        return cv::Mat::getStdAllocator()->allocate (data, flags, usage);
    }

    void deallocate (cv::UMatData* data) const override
    {
        cv::Mat::getStdAllocator()->deallocate (data);
    }
};

namespace
{
// Installed while the program starts, before any thread could be making matrices; never
// destroyed, as matrices may be made until the very end.
const bool allocatorInstalled = []
{
    static auto* const allocator = new BoundedMatAllocator();
    cv::Mat::setDefaultAllocator (allocator);
    return true;
}();
} // namespace

DecoderAllowance::DecoderAllowance (std::uint64_t bytes) : remaining (bytes), outer (innermost)
{
    jassert (allocatorInstalled);
    innermost = this;
}

DecoderAllowance::~DecoderAllowance()
{
    innermost = outer;
}

bool DecoderAllowance::take (std::uint64_t bytes)
{
    if (exceeded || bytes > remaining)
    {
        exceeded = true;
        return false;
    }

    remaining -= bytes;
    return true;
}
