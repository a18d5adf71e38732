// What the module gets when an implementation of a host operation throws:
// the operation's failure result, never an exception, and a recorded fault.
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "editor_test.h"
#include "hft/host_ops.h"
#include "hft/trampoline.h"

namespace editor_test {
namespace {

namespace catalog = annotix_sdk::catalog;
using editor::HostOpFaults;
using editor::Trampoline;
using editor::VariadicTrampoline;

// The return type tells the compiler that control never comes back, so the throwing functions
// below need no return statement even where they promise a value. The message is the text that the
// table of cases expects to find in the recorded fault.
[[noreturn]] void Damaged() { throw std::runtime_error("object 12 0: damaged stream"); }

PDObj ThrowingGetPage(PDDoc, int32_t) { Damaged(); }
// The expected record for this one is the text of what(), which the standard leaves to the
// library; the table expects "std::bad_alloc".
int32_t ThrowingPageIndex(ViewPage) { throw std::bad_alloc(); }
int32_t ThrowingIntegerOr(PDObj, const char*, int32_t) { Damaged(); }
FloatRect* ThrowingGetRect(FloatRect*, PDObj, const char*) { Damaged(); }
Matrix* ThrowingGetMatrix(Matrix*, PDObj, const char*) { Damaged(); }
const char16_t* ThrowingGetChars(WStr) { throw 42; }  // no std::exception: no text
float ThrowingNumber(PDObj, const char*) { Damaged(); }
void ThrowingSetName(PDObj, const char*, const char*) { Damaged(); }
// This takes a va_list although the trampoline's Call is given loose arguments: the variadic form
// collects them before it hands them to the implementation.
void ThrowingFormat(BStr*, const char*, std::va_list) { Damaged(); }

// The fault log outlives a single test, so it is emptied on both sides. Clearing after the base
// SetUp also drops whatever was recorded while the host was being set up, and the tests can count
// from zero.
class TrampolineTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        HostOpFaults().Clear();
    }
    void TearDown() override {
        HostOpFaults().Clear();
        HostTest::TearDown();
    }
};

TEST_F(TrampolineTest, AThrowingImplementationGivesTheFailureResultAndARecord) {
    // The start values differ from the expected failure values, so a trampoline that left the
    // output untouched would be noticed. The same holds for a, d, e and f of the matrix; b and c
    // are zero from the start and are not compared.
    FloatRect rect{1, 2, 3, 4};
    Matrix matrix{2, 0, 0, 2, 5, 5};
    struct Case {
        const char* op;
        std::function<bool()> failed;  // calls the trampoline; true for the failure result
        const char* what;
    };
    // The failure result depends on the operation: null for an object, -1 for an index, the
    // caller's own default for the "Or" getter (7 in, 7 out), 0.0f for a number. Operations
    // without a result return true here, so for them reaching the return and finding the record is
    // the whole test.
    const Case cases[] = {
        {"PDDocGetPage",
         [] { return Trampoline<catalog::PDDocGetPage, &ThrowingGetPage>::Call(nullptr, 0) == nullptr; },
         "object 12 0: damaged stream"},
        {"PageGetIndex", [] { return Trampoline<catalog::PageGetIndex, &ThrowingPageIndex>::Call(nullptr) == -1; },
         "std::bad_alloc"},
        {"DictGetIntegerOr",
         [] { return Trampoline<catalog::DictGetIntegerOr, &ThrowingIntegerOr>::Call(nullptr, "N", 7) == 7; },
         "object 12 0: damaged stream"},
        {"DictGetRect",
         [&] {
             // The trampoline has to return the caller's own pointer and also overwrite what it
             // points to, since a caller may use either one.
             FloatRect* r = Trampoline<catalog::DictGetRect, &ThrowingGetRect>::Call(&rect, nullptr, "Rect");
             return r == &rect && rect.left == 0 && rect.bottom == 0 && rect.right == 0 && rect.top == 0;
         },
         "object 12 0: damaged stream"},
        {"DictGetMatrix",
         [&] {
             // The failure value of a matrix is the identity, not zeros: scale 2 becomes 1 and the
             // offset 5, 5 becomes 0, 0.
             Matrix* m = Trampoline<catalog::DictGetMatrix, &ThrowingGetMatrix>::Call(&matrix, nullptr, "Matrix");
             return m == &matrix && matrix.a == 1 && matrix.d == 1 && matrix.e == 0 && matrix.f == 0;
         },
         "object 12 0: damaged stream"},
        {"WStrGetChars",
         [] {
             // A failed text getter gives a pointer to an empty string, not null, so the caller
             // can read it without a check.
             const char16_t* text = Trampoline<catalog::WStrGetChars, &ThrowingGetChars>::Call(nullptr);
             return text != nullptr && text[0] == 0;
         },
         ""},
        {"DictGetNumber",
         [] { return Trampoline<catalog::DictGetNumber, &ThrowingNumber>::Call(nullptr, "W") == 0.0f; },
         "object 12 0: damaged stream"},
        {"DictSetName",
         [] {
             Trampoline<catalog::DictSetName, &ThrowingSetName>::Call(nullptr, "S", "Widget");
             return true;
         },
         "object 12 0: damaged stream"},
        {"BStrFormat",
         [] {
             VariadicTrampoline<catalog::BStrFormat, &ThrowingFormat>::Call(nullptr, "%d %s", 3, "x");
             return true;
         },
         "object 12 0: damaged stream"},
    };
    std::size_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        EXPECT_TRUE(c.failed());
        // The log is not cleared between cases, so the count grows by one each time: the fourth
        // case expects 4 and reads record 3. A wrong count ends the test, because the index below
        // depends on it. The number of cases must not exceed the log's capacity, or the later
        // records would not be kept.
        ASSERT_EQ(HostOpFaults().Count(), ++n);
        const editor::OpFault& fault = HostOpFaults()[n - 1];
        EXPECT_STREQ(fault.op, c.op);
        EXPECT_STREQ(fault.what.data(), c.what);
    }
}

TEST_F(TrampolineTest, EveryOperationIsServedThroughItsTrampoline) {
    // A few of each kind; the registration is generated for all of them alike.
    EXPECT_EQ(App().Ops().Find(catalog::DictGetRect::table, catalog::DictGetRect::entry),
              reinterpret_cast<HostProc>(&Trampoline<catalog::DictGetRect, &editor::ops::DictGetRect>::Call));
    // Signatures differ between operations, so both sides are compared as HostProc. Equality shows
    // that the table holds the trampoline around the real implementation and not the
    // implementation itself.
    EXPECT_EQ(App().Ops().Find(catalog::BStrFormat::table, catalog::BStrFormat::entry),
              reinterpret_cast<HostProc>(&VariadicTrampoline<catalog::BStrFormat, &editor::ops::BStrFormat>::Call));
    EXPECT_EQ(App().Ops().Find(catalog::PageGetIndex::table, catalog::PageGetIndex::entry),
              reinterpret_cast<HostProc>(&Trampoline<catalog::PageGetIndex, &editor::ops::PageGetIndex>::Call));
    // The total covers the operations that are not compared one by one: a missing registration
    // makes the size fall short.
    EXPECT_EQ(App().Ops().Size(), annotix_sdk::kHostOpCount);

    // The served formatter still reads its arguments.
    BStr text = nullptr;
    HOST(BStrFormat)(&text, "%d of %s", 3, "four");
    EXPECT_EQ(TakeText(text), "3 of four");
    EXPECT_EQ(HostOpFaults().Count(), 0u);
}

TEST_F(TrampolineTest, TheLogKeepsTheFirstFaultsAndCountsAll) {
    const std::string longText(300, 'x');
    // A cut never splits a character: "é" is two bytes.
    std::string accented(editor::OpFault{}.what.size() - 2, 'a');
    // The filler is two bytes shorter than the buffer, so \xc3 lands on the last place before the
    // terminator and \xa9 would need the terminator's place. The cut must therefore drop both
    // bytes. The blank after \xa9 also ends the hex escape, which would otherwise swallow a
    // following hex digit.
    accented += "\xc3\xa9 and more";
    HostOpFaults().Record("First", accented.c_str());
    // Starting at 1 counts the record made above, which gives kCapacity + 5 faults in all; the
    // last five are counted but not kept.
    for (std::size_t i = 1; i < editor::OpFaultLog::kCapacity + 5; ++i)
        HostOpFaults().Record("Later", longText.c_str());
    EXPECT_EQ(HostOpFaults().Count(), editor::OpFaultLog::kCapacity + 5);
    EXPECT_EQ(HostOpFaults().Kept(), editor::OpFaultLog::kCapacity);
    EXPECT_STREQ(HostOpFaults()[0].op, "First");
    EXPECT_EQ(std::string(HostOpFaults()[0].what.data()), accented.substr(0, accented.find('\xc3')));
    // One-byte characters can fill the buffer up to the terminator, so nothing more than necessary
    // is cut. This needs longText to be at least that long.
    EXPECT_EQ(std::strlen(HostOpFaults()[1].what.data()), editor::OpFault{}.what.size() - 1);

    // A new run starts with an empty log.
    App().Reset(editor::HostOptions{});
    EXPECT_EQ(HostOpFaults().Count(), 0u);
}

}  // namespace
}  // namespace editor_test
