#pragma once
// Number text inside typed triggers ("wpos1#12"): plain decimal, "." separator, at most 7
// significant digits, whole values without a decimal part. Stored in snapshots, so the writer
// and readers must agree.
#include <string>

namespace game {

std::string NumberText(float v);
// 0 for text that holds no number.
float ParseFloatText(const std::string& s);
// Whole-number text as it stands; other number text is rounded to the nearest integer.
int ParseIntText(const std::string& s);

}  // namespace game
