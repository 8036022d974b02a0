// Waiting, with a deadline, for a condition that another process or thread brings
// about.
#pragma once
#include <chrono>
#include <functional>

namespace tests {

// Polls condition until it holds; false once the deadline has passed without it.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline = std::chrono::seconds(60));

}  // namespace tests
