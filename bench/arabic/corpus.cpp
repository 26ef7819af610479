/*
 * Builds random lines of mixed-script text. A drawn number selects one of five word lists, a
 * second draw takes a word from it, and words are added until the line reaches its drawn length.
 * Lines are added until the byte goal is met. One seeded generator feeds the draws in sequence, so
 * adding or reordering a draw changes the text after it.
 */
#include "corpus.h"

#include <random>

namespace arabic_bench {

namespace {

const char* const kArabic[] = {"السلام", "عليكم", "موسيقى", "النوم", "هادئة", "الليل", "نجوم", "القمر",
                               "لا", "إلى", "أحلام", "سعيدة", "مَرحَباً", "الطبيعة", "نار", "نهر",
                               "ثلج", "الآن", "صوتٌ", "ظلال", "غابة", "ضوء", "قصة", "لأن"};
const char* const kPersian[] = {"شب", "بخیر", "می‌خوابم", "آرام", "خواب", "ستاره‌ها", "ماه", "برف",
                                "پاییز", "گوش", "کن", "ژاله", "چای", "آهنگ", "یک", "دقیقه"};
const char* const kLatin[] = {"sleep", "music", "rain", "fire", "timer", "river", "snow", "Moon"};
const char* const kDigits[] = {"12", "60", "٣٠", "١٢", "۴۵", "۱", "٥", "2024"};
const char* const kPunct[] = {"،", ".", "؟", "(", ")", "«", "»", ":", ",", "!"};

}  // namespace

std::vector<std::string> makeCorpusLines(std::size_t bytes, unsigned seed) {
    std::mt19937 rng(seed);
    auto pick = [&](const auto& list) {
        return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(rng)];
    };
    std::uniform_int_distribution<int> kind(0, 99), width(40, 200);
    std::vector<std::string> lines;
    std::size_t total = 0;
    while (total < bytes) {
        std::string line;
        // A lower bound in bytes, not letters: the last word may carry the line past it.
        const std::size_t target = static_cast<std::size_t>(width(rng));
        while (line.size() < target) {
            int k = kind(rng);
            if (k < 45) line += pick(kArabic);
            else if (k < 70) line += pick(kPersian);
            else if (k < 82) line += pick(kLatin);
            else if (k < 92) line += pick(kDigits);
            else line += pick(kPunct);
            line += ' ';
        }
        // The target is at least 40, so the line is not empty here and ends in a space; swapping
        // that space keeps the size.
        line.back() = '\n';
        total += line.size();
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace arabic_bench
