// Counts every heap allocation the benchmark binary makes, through its own global operator new.
#pragma once

#include <cstddef>

size_t AllocationCount();
