#pragma once
// Small pieces the panel's work functions share: which picture of a bar
// range stands for a value, texts filled in from a format, and tooltip
// pictures made from a text at run time.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <variant>

class dialog_system;
class font;
class sprite;

// The bank index of the bar picture for value out of max, from the range
// first..last (inclusive): first + (last - first) x value / max, the value
// held to 0..max. -1 (no bar) when max is not positive or the range is
// none (first not above 0, or last below first); a range of one picture
// always answers it.
int BarFrame(int first, int last, int64_t value, int64_t max);
// The same for a percentage (0 to 100, held to that range): first +
// trunc(percent / 100 x (last - first)).
int BarFramePercent(int first, int last, int percent);

// The format with its conversions filled in from the arguments in order:
// %i, %d and %u take a number, %s a text, %% is a percent sign. A
// conversion without its argument (or with one of the other sort) and any
// other character after % are copied as they stand.
using text_arg = std::variant<int64_t, std::u16string>;
std::u16string FormatText(const char16_t *format, std::initializer_list<text_arg> args);

// A tooltip picture of the text in the font, stretched from the dialog
// system's OurTooltipTemplate through its shell; null when the template,
// the shell, the font or the text is missing or the picture cannot be made.
std::unique_ptr<sprite> MakeTooltip(dialog_system &dialogs, const std::u16string &text, const font *f);
