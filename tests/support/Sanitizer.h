#pragma once

// The sanitizer build (scripts/test): an address-space cap cannot work under AddressSanitizer (its shadow
// memory alone passes any such cap; scripts/test caps a single allocation instead), and everything runs
// several times slower.
namespace orvel::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderSanitizer = true;
#else
inline constexpr bool kUnderSanitizer = false;
#endif

// What a test's own time limits are multiplied by.
inline constexpr int kSlowdown = kUnderSanitizer ? 8 : 1;

} // namespace orvel::test
