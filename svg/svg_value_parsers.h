// The readers of SVG attribute and property values: numbers, lengths, alignment words, font
// sizes and reference keys, over 8-bit text. None fails loudly: what cannot be read gives the
// reader's default. The decimal separator is always ".", whatever the process locale.
#pragma once

#include <cstdint>
#include <string>

class CXGrowArray;
class IDrawContext;

// Tab, line feed, carriage return and space; nothing else.
bool IsSvgSpace(char c);
// True when text is not null and its first character, or its second after one "+", "-" or
// ".", is a digit.
bool bStartsLikeNumber(const char* text);

// Reads one number at *cursor (white space, a sign, digits, a fraction, a lower-case "e"
// exponent) and moves the cursor past it and past the white space and one comma after it.
// No digits give 0; a value that is not finite gives 0.
double ReadSvgNumber(const char** cursor);
// Empties `numbers` (float elements) and appends every number of the text, stopping at the
// first text that does not start like a number.
void ReadSvgNumberList(const char* text, CXGrowArray* numbers);

// The leading decimal number of the text (white space, an optional sign, digits, fraction
// and exponent in either case), as the C library reads it in the "C" locale, but refusing
// infinities, NaN and hexadecimal forms. Sets *end after the number when given; 0 and *end
// = text when nothing could be read or the value is not finite.
double dReadSvgDouble(const char* text, const char** end = nullptr);
// The number, or the number / 100 when a "%" follows it; `fallback` when the text does not
// start like a number.
double ReadNumberOrPercent(const char* text, double fallback);
// ReadNumberOrPercent with default 1, clamped to [0, 1].
double ReadOpacity(const char* text);
// Attribute forms, over the attribute's text as the XML node answers it (null when absent):
// the number when the text starts like one, else 0; and the two readers above.
double ReadAttributeNumber(const char* attribute);
double ReadAttributeNumberOrPercent(const char* attribute, double fallback);
double ReadAttributeOpacity(const char* attribute);

// A length in user units. Percentages are of `reference` plus `offset`; with `relative` a
// plain number is a fraction of `reference` plus `offset`. Physical units use the context's
// pixels per millimetre in the given direction, or 96 pixels per inch without a context;
// points count 1.25 pixels.
double ReadSvgLength(const char* text, bool horizontal, bool relative, double reference,
                     double offset, IDrawContext* context);

// Display modes and alignments of a draw-flags word for images.
inline constexpr uint32_t kSvgDisplayStretch = 3;
inline constexpr uint32_t kSvgDisplayMeet = 5;
inline constexpr uint32_t kSvgDisplaySlice = 7;
// The draw-flags word of a preserveAspectRatio value; a null or empty text stretches.
uint32_t nParsePreserveAspectRatio(const char* text);

// A font size in pixels from a keyword, relative keyword or number with unit.
double ReadFontSize(const char* text, double currentSize);

// The lookup key of an element or paint-server reference: "url(" dropped (any case), then
// ")" trimmed from both ends, leading "#" removed, and spaces trimmed from both ends.
std::string MakeSvgReferenceKey(const char* reference);
