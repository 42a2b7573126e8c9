// A count of the test program's heap allocations, for tests that check a warm path allocates
// nothing. The counting operator new and delete live in allocation_count.cpp.
#pragma once

namespace jr::testing {

// Every operator new of the program so far.
long allocations();

}  // namespace jr::testing
