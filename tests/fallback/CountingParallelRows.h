#pragma once

// How often parallelForRows was called in this test program so far.
int countParallelForRowsCalls();
