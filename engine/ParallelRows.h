#pragma once

#include <functional>

// Runs body (firstRow, endRow) over [0, numRows) split into contiguous bands, at most one per
// core. The bands run on a fixed pool of threads shared by every caller, at the caller's
// priority (see lowerThisThreadsPriority), the calling thread working on them too, so calls from several threads or from inside a band add no threads.
// Returns when every band is done; an exception thrown by a band is rethrown here after all
// bands have finished. Small jobs run on the calling thread.
void parallelForRows (int numRows,
                      const std::function<void (int firstRow, int endRow)>& body,
                      int minRowsPerBand = 16);

// The number of bands parallelForRows uses at most: one per core, or the limit set below.
int getNumRowWorkers();

// Limits the bands of later calls to at most maxBands; 0 restores one per core. Results never
// depend on it: it lets a comparison run the same work on one, two or all cores.
void setRowWorkerLimit (int maxBands);
