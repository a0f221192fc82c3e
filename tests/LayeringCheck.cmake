# Fails when a source file includes a layer above its own (run with -DSOURCE_DIR=<repository>):
# the engine and localisation need nothing of the editor, the application or feedback, nor any
# of the framework's windowing modules (their library is not linked below the editor); the
# editor nothing of the application or feedback, and feedback nothing of the application.
# CMakeLists.txt checks the same order for the libraries' links.
set(rules
    "localisation:engine|ui|app|feedback|resources|juce_gui_[a-z_]+"
    "engine:ui|app|feedback|resources|juce_gui_[a-z_]+"
    "ui:app|feedback"
    "feedback:app")

set(violations "")
foreach(rule IN LISTS rules)
    string(REPLACE ":" ";" parts "${rule}")
    list(GET parts 0 folder)
    list(GET parts 1 forbidden)
    file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${forbidden})/")
        foreach(line IN LISTS lines)
            file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
            string(APPEND violations "  ${name}: ${line}\n")
        endforeach()
    endforeach()
endforeach()

if(violations)
    message(FATAL_ERROR "Includes against the direction of the layers:\n${violations}")
endif()
