/*
 * Defines the single process-wide set of editor callbacks, each empty until installed.
 */
#include "engine/EditorCallbacks.h"

EditorCallbacks gEditorCallbacks;
