// The app's entry: set-up of the cache store, the cache and the options.
#include <gtest/gtest.h>

#include "com/zentrova/UnicodeStatic.h"
#include "com/zentrova/utf8.h"
#include "platform/store.h"

#include <map>
#include <memory>

namespace com::zentrova {
// Passes force on to firstSetUp; with true, a set-up that otherwise takes effect once runs again.
struct UnicodeStaticAccess {
    static void setUp(bool force) { UnicodeStatic::firstSetUp(force); }
};
}  // namespace com::zentrova

using com::zentrova::UnicodeStatic;
using com::zentrova::UnicodeStaticAccess;
namespace utf8 = com::zentrova::utf8;

namespace {

const std::string kBehBeh = "\xD8\xA8\xD8\xA8";           // logical
// Converted text is held in display order from left to right: the last letter, in final form
// U+FE90, comes before the first, in initial form U+FE91.
const std::string kBehBehShown = "\xEF\xBA\x90\xEF\xBA\x91";  // final, initial

// Memory stores that count flushes.
class CountingStores : public platform::StoreProvider {
public:
    // Makes the store on first use and hands back the same one for that name later, so the tests
    // and the converter see the same entries.
    platform::LocalStore& open(const std::string& name) override {
        auto& s = stores_[name];
        if (!s) s = std::make_unique<Store>(name, &flushes_);
        return *s;
    }
    int flushCount() const { return flushes_; }

private:
    class Store : public platform::LocalStore {
    public:
        Store(std::string name, int* flushes) : name_(std::move(name)), flushes_(flushes) {}
        const std::string& name() const override { return name_; }
        std::optional<platform::StoreValue> read(const std::string& key) const override {
            auto it = values_.find(key);
            if (it == values_.end()) return std::nullopt;
            return it->second;
        }
        void write(const std::string& key, platform::StoreValue v) override { values_[key] = std::move(v); }
        // Adds to the provider's counter through the pointer, then reports success; the comma's
        // right side is the result.
        bool flush() override { return ++*flushes_, true; }

    private:
        std::string name_;
        std::map<std::string, platform::StoreValue> values_;
        int* flushes_;
    };
    std::map<std::string, std::unique_ptr<Store>> stores_;
    int flushes_ = 0;
};

// Each test starts the converter afresh on stores of its own.
struct UnicodeStaticTest : ::testing::Test {
    CountingStores provider;
    void SetUp() override {
        // The provider must be in place first, because the forced set-up puts the empty cache into
        // its store.
        platform::setStores(&provider);
        UnicodeStaticAccess::setUp(true);
    }
    void TearDown() override {
        // The provider dies with the fixture, so it is detached before the set-up is run again.
        // The two switches are static and would otherwise carry over into the next test.
        platform::setStores(nullptr);
        UnicodeStaticAccess::setUp(true);
        UnicodeStatic::deactiveConvertor = false;
        UnicodeStatic::detectArabicScript = false;
    }
    // Calling value() also requires the entry to exist as a TextMap, so comparing the cache checks
    // its type too.
    platform::TextMap cache() {
        return platform::readAs<platform::TextMap>(provider.open("unicodTextTemp"), "unicodetemp").value();
    }
};

TEST_F(UnicodeStaticTest, SetUpPutsAnEmptyCacheWithoutFlushing) {
    EXPECT_EQ(UnicodeStatic::convert(kBehBeh), kBehBehShown);
    EXPECT_TRUE(cache().empty());
    EXPECT_EQ(provider.flushCount(), 0);
}

TEST_F(UnicodeStaticTest, SetUpKeepsAnExistingCacheAndRunsOnce) {
    provider.open("unicodTextTemp").write("unicodetemp", platform::TextMap{{"k", "v"}});
    // SetUp already ran once; this forced run meets a filled map and must leave its one entry
    // alone.
    UnicodeStaticAccess::setUp(true);
    EXPECT_EQ(cache().size(), 1u);
    // Later set-ups do nothing: an emptied store is not filled again.
    provider.open("unicodTextTemp").write("unicodetemp", std::string("other"));
    // The entry now holds a string, so readAs finds a TextMap below only if convert had set the
    // cache up again.
    UnicodeStatic::convert(kBehBeh);
    EXPECT_FALSE(platform::readAs<platform::TextMap>(provider.open("unicodTextTemp"), "unicodetemp"));
}

TEST_F(UnicodeStaticTest, EmptyAndAbsentTextGiveEmpty) {
    EXPECT_EQ(UnicodeStatic::convert(""), "");
    EXPECT_EQ(UnicodeStatic::convert(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(UnicodeStatic::convert(std::string_view()), "");
}

TEST_F(UnicodeStaticTest, CacheOffByDefault) {
    UnicodeStatic::convert(kBehBeh);
    EXPECT_TRUE(cache().empty());
}

TEST_F(UnicodeStaticTest, CacheStoresThenAnswersFromTheStore) {
    EXPECT_EQ(UnicodeStatic::convert(kBehBeh, true), kBehBehShown);
    EXPECT_EQ(cache(), (platform::TextMap{{kBehBeh, kBehBehShown}}));
    EXPECT_EQ(provider.flushCount(), 1);
    // An entry already in the store wins over converting.
    provider.open("unicodTextTemp").write("unicodetemp", platform::TextMap{{"abc", "planted"}});
    // Plain abc converts to itself, so planted can come only from the store; the call without the
    // cache flag passes the store by.
    EXPECT_EQ(UnicodeStatic::convert("abc", true), "planted");
    EXPECT_EQ(UnicodeStatic::convert("abc"), "abc");
}

TEST_F(UnicodeStaticTest, DigitOptionDoesNotLeakThroughTheCache) {
    const std::string text = "\xD8\xA8 12";  // beh, space, 1, 2
    EXPECT_EQ(UnicodeStatic::convert(text, true, true), " \xDB\xB1\xDB\xB2\xEF\xBA\x8F");
    // Both calls share one key. The first must not leave its extended digits under it, or this
    // call would return them instead of 12.
    EXPECT_EQ(UnicodeStatic::convert(text, true, false), " 12\xEF\xBA\x8F");
    EXPECT_EQ(cache().at(text), " 12\xEF\xBA\x8F");
}

TEST_F(UnicodeStaticTest, DigitOptionWritesExtendedArabicIndicDigits) {
    EXPECT_EQ(UnicodeStatic::convert("a09"), "a09");
    // DB B0 is U+06F0 and DB B9 is U+06F9; without the option, on the line above, the digits stay
    // ASCII.
    EXPECT_EQ(UnicodeStatic::convert("a09", false, true), "a\xDB\xB0\xDB\xB9");
    // A lone Arabic-Indic five becomes ASCII first, then the extended five.
    EXPECT_EQ(UnicodeStatic::convert("\xD9\xA5", false, true), "\xDB\xB5");
}

TEST_F(UnicodeStaticTest, Switches) {
    UnicodeStatic::deactiveConvertor = true;
    EXPECT_EQ(UnicodeStatic::convert(kBehBeh), kBehBeh);
    UnicodeStatic::deactiveConvertor = false;
    UnicodeStatic::detectArabicScript = true;
    EXPECT_EQ(UnicodeStatic::convert("a,b"), "a,b");
    EXPECT_EQ(UnicodeStatic::convert(kBehBeh), kBehBehShown);
}

}  // namespace
