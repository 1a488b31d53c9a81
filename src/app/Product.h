#pragma once

// The product's name, abbreviation, version and home page.
namespace Product {
inline constexpr const char *Name = "Tarsel Monitor";
inline constexpr const char *Abbreviation = "tarmon";
inline constexpr const char *Version = "0.02";
inline constexpr const char *HomePage = "https://tarmon.sourceforge.io/";
} // namespace Product
