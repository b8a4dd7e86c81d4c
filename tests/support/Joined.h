#pragma once
// Names and keys made of text and numbers, for tests that make many of them.
#include <string>
#include <type_traits>

namespace testsupport {

// The parts as one text, whole numbers in decimal: Joined("p", 7, ".png") is "p7.png". Each part
// is appended in turn; `"p" + std::to_string(7)` instead copies into the front of the number's
// text, an overlap GCC's optimiser cannot rule out and warns of.
template <typename... Parts>
std::string Joined(const Parts&... parts) {
    std::string text;
    const auto add = [&text](const auto& part) {
        using Part = std::remove_cvref_t<decltype(part)>;
        if constexpr (std::is_integral_v<Part> && !std::is_same_v<Part, char>)
            text += std::to_string(part);
        else
            text += part;
    };
    (add(parts), ...);
    return text;
}

}  // namespace testsupport
