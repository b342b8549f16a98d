// WideToUtf8: what every command-line argument goes through on its way to the application.
#include "support.h"
#include "utils.h"

#include <doctest/doctest.h>

// Each row pairs a UTF-16 input with the exact UTF-8 bytes it must give. Each row with a lone or
// misordered surrogate expects the whole result to be empty, not the valid part converted.
TEST_CASE("WideToUtf8 converts valid UTF-16 and gives invalid text as the empty text") {
    struct Row {
        const char* name;
        std::wstring text;
        std::string expected;
    };
    const Row rows[] = {
        {"empty", L"", ""},
        {"ASCII link", L"kavorind://viewer/uu-11-2020?focus=pasal_5",
         "kavorind://viewer/uu-11-2020?focus=pasal_5"},
        {"Basic Multilingual Plane", L"Pasal \u00a7 1 \u2014 caf\u00e9",
         "Pasal \xc2\xa7 1 \xe2\x80\x94 caf\xc3\xa9"},
        {"outside the Basic Multilingual Plane", L"\U0001F600 \U0001D11E",
         "\xf0\x9f\x98\x80 \xf0\x9d\x84\x9e"},
        {"unpaired high surrogate", std::wstring{L'a', wchar_t(0xD83D), L'b'}, ""},
        {"unpaired low surrogate at the end", std::wstring{L'a', wchar_t(0xDE00)}, ""},
        {"surrogates in the wrong order", std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)}, ""},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        // The hex forms are compared instead of the strings, so a failed check prints the bytes
        // and shows which byte is wrong or missing.
        CHECK(test_support::hex(WideToUtf8(row.text.c_str())) == test_support::hex(row.expected));
    }
}

TEST_CASE("WideToUtf8 of a missing text is the empty text") {
    CHECK(WideToUtf8(nullptr).empty());
}

// Inputs of 32,766 and 32,767 units pass whole, while 32,768 and 40,000 are cut to 32,767. The
// last row uses a character of two UTF-8 bytes, so it expects 2 × 32,767 = 65,534 bytes. The limit
// therefore counts UTF-16 units, not output bytes.
TEST_CASE("WideToUtf8 takes at most the first 32,767 units") {
    struct Row {
        size_t units;
        wchar_t unit;
        const char* utf8;
        size_t expectedUnits;
    };
    const Row rows[] = {
        {32766, L'a', "a", 32766},
        {32767, L'a', "a", 32767},
        {32768, L'a', "a", 32767},
        {40000, L'a', "a", 32767},
        {40000, L'\u00e9', "\xc3\xa9", 32767},
    };
    for (const Row& row : rows) {
        CAPTURE(row.units);
        const std::wstring text(row.units, row.unit);
        std::string expected;
        for (size_t i = 0; i < row.expectedUnits; ++i)
            expected += row.utf8;
        const std::string converted = WideToUtf8(text.c_str());
        // The size is checked first, so a mismatch gives a short readable failure before the
        // comparison of strings tens of thousands of bytes long.
        CHECK(converted.size() == expected.size());
        CHECK(converted == expected);
    }
}

// With 32,765 'a' units, the pair takes units 32,766 and 32,767 and fits. With 32,766, its high
// half is the last unit taken, so the pair is dropped whole and nothing after it is kept. With
// 32,767, the pair lies past the cut.
TEST_CASE("The cut at 32,767 units never splits a surrogate pair") {
    struct Row {
        const char* name;
        size_t unitsBeforePair; // 'a' units, then U+1F600 as a pair, then more 'a' units
        size_t expectedA;
        bool expectPair;
    };
    const Row rows[] = {
        {"pair ends at the last unit taken", 32765, 32765, true},
        {"pair straddles the cut", 32766, 32766, false},
        {"pair after the cut", 32767, 32767, false},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        std::wstring text(row.unitsBeforePair, L'a');
        text += L"\U0001F600";
        text += std::wstring(100, L'a');
        std::string expected(row.expectedA, 'a');
        if (row.expectPair)
            expected += "\xf0\x9f\x98\x80";
        const std::string converted = WideToUtf8(text.c_str());
        CHECK(converted.size() == expected.size());
        CHECK(converted == expected);
    }
}
