#pragma once

#include <functional>

// Runs body (firstRow, endRow) over [0, numRows) split into contiguous bands, one per core, the
// calling thread taking the first band. Returns when every band is done; an exception thrown by
// a band is rethrown here after all bands have finished. Small jobs run on the calling thread.
void parallelForRows (int numRows,
                      const std::function<void (int firstRow, int endRow)>& body,
                      int minRowsPerBand = 16);

// The number of bands parallelForRows uses at most.
int getNumRowWorkers();
