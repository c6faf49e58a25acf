// ISO 3166-1 country codes and ISO 4217 currency codes.
#pragma once

namespace kivbcd::label::gs1 {

bool IsCountry(int numeric);                    // ISO 3166-1 numeric
bool IsCountryAlpha2(char first, char second);  // ISO 3166-1 alpha-2, capitals
bool IsCurrency(int numeric);                   // ISO 4217 numeric

}  // namespace kivbcd::label::gs1
