#pragma once
// The program's allocation of large blocks on transparent huge pages. Calling this function
// from code that is always linked keeps the replacement allocator in the program.
namespace platform {
void UseLargeAllocations();
}  // namespace platform
