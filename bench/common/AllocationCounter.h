// Counts every heap allocation a benchmark binary makes, through its own global operator new. A benchmark
// links AllocationCounter.cpp and reads the count before and after what it measures.
#pragma once

#include <cstddef>

size_t AllocationCount();
