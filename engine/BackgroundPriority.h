#pragma once

// Lowers the calling thread's scheduling priority below the message thread's, for threads that
// do bulk work (a processing run, the row bands): when every core is busy, the message thread
// then gets a core as soon as it wakes, so the window keeps answering while a photo is worked on.
// Harmless where the system refuses; call it from the thread itself.
void lowerThisThreadsPriority();

// True once lowerThisThreadsPriority has been called on the calling thread.
bool isThisThreadsPriorityLowered();

// How much lower: the amount added to the message thread's nice value.
constexpr int backgroundNiceIncrement = 10;
