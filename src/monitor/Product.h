#pragma once

#include "BuildConfig.h"

// The product's name, abbreviation, version and home page.
namespace Product {
inline constexpr const char *Name = "Tarsel Monitor";
inline constexpr const char *Abbreviation = "tarmon";
inline constexpr const char *Version = BuildConfig::Version;
inline constexpr const char *HomePage = "https://tarmon.sourceforge.io/";
} // namespace Product
