// The object layer: handle identity, typed getters and their fallbacks,
// text strings, building objects and documents, damaged files.
#include <cmath>
#include <functional>

#include "pdf_test.h"

namespace editor_test {
namespace {

using fixtures::PdfBuilder;

// Exercises the object layer through its host functions, on PDFs built in memory and on documents
// made from nothing. The usual path is to describe objects with PdfBuilder, open the result, reach
// an object by its number through RefNew and ObjGetDirect, and then compare what the getters
// return. Handles are compared as pointers, because one object has to keep one handle however it
// is reached. Annotation handles need a fixed order of calls: PageObjNew, PageObjLoad, then
// AnnotListNew, with the list destroyed before its page object. Several tests go on using handles
// after their document has closed, since these must then answer as invalid or empty.
class ObjectsTest : public PdfTest {};

// Reply R precedes its parent P in /Annots; both carry direct values.
struct ReplyFixture {
    PdfBuilder b;
    // The three numbers are object numbers in the built file, valid as soon as the constructor has
    // run. Tests cast them to uint32_t to compare them with what ObjGetObjNum and RefGetObjNum
    // report.
    int parent = 0;
    int reply = 0;
    int page = 0;
    ReplyFixture() {
        // The number is reserved before the body exists, because the reply's /IRT has to name the
        // parent while the parent is still unwritten.
        parent = b.Reserve();
        reply = b.Add("<< /Type /Annot /Subtype /Text /Rect [0 0 20 20] /IRT " + PdfBuilder::Ref(parent) +
                      " /Contents (reply) >>");
        // /Rect and /MK are written inline and so have no object number of their own. That lets a
        // test check handle identity for values that can only be found through their container.
        b.Set(parent, "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /MK << /BG [1] >> /Contents (parent) >>");
        // This order fixes the indexes the tests use: the reply is annotation 0 and the parent is
        // annotation 1.
        page = b.AddPage({reply, parent});
    }
};

TEST_F(ObjectsTest, OneAnnotationGivesOneHandleWhicheverWayItIsReached) {
    ReplyFixture f;
    PDDoc doc = Open(f.b);
    PDObj page = HOST(PDDocGetPage)(doc, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(HOST(PDDocGetPage)(doc, 0), page);

    PageObj po = HOST(PageObjNew)();
    // A non-zero result means the page was loaded. The annotation list below is made from this
    // page object, so the test stops here if loading fails.
    ASSERT_NE(HOST(PageObjLoad)(po, doc, page, 0), 0);
    AnnotList list = HOST(AnnotListNew)(po);
    ASSERT_EQ(HOST(AnnotListCount)(list), 2);
    Annot replyAnnot = HOST(AnnotListGet)(list, 0);
    Annot parentAnnot = HOST(AnnotListGet)(list, 1);
    PDObj parent = HOST(AnnotGetDict)(parentAnnot);
    PDObj reply = HOST(AnnotGetDict)(replyAnnot);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(HOST(ObjGetObjNum)(parent), static_cast<uint32_t>(f.parent));

    // Through the reply's /IRT, through /Annots as stored, through a reference.
    EXPECT_EQ(HOST(DictGetDict)(reply, "IRT"), parent);
    PDObj annots = HOST(DictGetArray)(page, "Annots");
    // An array element comes back as it is stored, so this is the reference itself and not the
    // annotation. Its type is kObjReference, and RefGetObjNum tells which object it points to;
    // only ObjGetDirect or ObjGetDict leads on to the parent's handle.
    PDObj stored = HOST(ArrayGetElement)(annots, 1);
    EXPECT_EQ(HOST(ObjGetType)(stored), annotix_sdk::kObjReference);
    EXPECT_EQ(HOST(RefGetObjNum)(stored), static_cast<uint32_t>(f.parent));
    EXPECT_EQ(HOST(ObjGetDirect)(stored), parent);
    // A reference created just now, from nothing but the object number, has to resolve to the
    // handle that the annotation list gave earlier.
    EXPECT_EQ(HOST(ObjGetDirect)(HOST(RefNew)(doc, static_cast<uint32_t>(f.parent))), parent);
    EXPECT_EQ(HOST(ObjGetDict)(stored), parent);

    // The annotation handle itself, through a second list and through replies.
    AnnotList again = HOST(AnnotListNew)(po);
    EXPECT_EQ(HOST(AnnotListGet)(again, 1), parentAnnot);
    // The count comes from the /IRT of the other annotation. The reply stands before its parent in
    // /Annots, so finding it cannot rely on the parent having been met first.
    ASSERT_EQ(HOST(AnnotCountReplies)(parentAnnot), 1);
    EXPECT_EQ(HOST(AnnotGetReply)(parentAnnot, 0), replyAnnot);

    // Direct objects inside containers keep theirs too.
    PDObj mk = HOST(DictGetDict)(parent, "MK");
    ASSERT_NE(mk, nullptr);
    EXPECT_EQ(HOST(DictGetDict)(parent, "MK"), mk);
    // For a direct value the untyped and the typed getter agree. For an indirect one they differ:
    // DictGetElement would give the reference and DictGetDict its target.
    EXPECT_EQ(HOST(DictGetElement)(parent, "MK"), mk);
    EXPECT_EQ(HOST(DictGetArray)(parent, "Rect"), HOST(DictGetArray)(parent, "Rect"));

    HOST(AnnotListDestroy)(again);
    HOST(AnnotListDestroy)(list);
    HOST(PageObjDestroy)(po);
}

TEST_F(ObjectsTest, ClosingADocumentReleasesItsHandles) {
    ReplyFixture f;
    PDDoc doc = Open(f.b);
    PDObj page = HOST(PDDocGetPage)(doc, 0);
    PageObj po = HOST(PageObjNew)();
    HOST(PageObjLoad)(po, doc, page, 0);
    AnnotList list = HOST(AnnotListNew)(po);
    Annot annot = HOST(AnnotListGet)(list, 0);
    PDObj dict = HOST(AnnotGetDict)(annot);
    ASSERT_EQ(HOST(ObjGetType)(dict), annotix_sdk::kObjDictionary);

    // The list, the page object and four kinds of handle are still held at this point. Each call
    // below gets one of them after its document has gone and has to answer with zero, null or
    // kObjInvalid.
    Close(doc);
    EXPECT_EQ(HOST(PDDocGetPageCount)(doc), 0);
    EXPECT_EQ(HOST(ObjGetType)(dict), annotix_sdk::kObjInvalid);
    EXPECT_EQ(HOST(ObjGetType)(page), annotix_sdk::kObjInvalid);
    EXPECT_EQ(HOST(AnnotListGet)(list, 0), nullptr);
    EXPECT_EQ(HOST(AnnotGetDict)(annot), nullptr);
    EXPECT_EQ(HOST(AnnotCountReplies)(annot), 0);
    EXPECT_EQ(HOST(PageObjGetInheritable)(po, "MediaBox"), nullptr);
    EXPECT_EQ(HOST(PageObjGetWidth)(po), 0.0f);
    // Closing the document empties the list and the page object but does not take them from the
    // caller, who still destroys both, the list first.
    HOST(AnnotListDestroy)(list);
    HOST(PageObjDestroy)(po);
}

// Enough handles for several blocks of records and a few growths of the
// key table; closing one document leaves every other handle as it was.
TEST_F(ObjectsTest, ManyHandlesKeepTheirIdentityWhenAnotherDocumentCloses) {
    constexpr int kItems = 3000;
    PdfBuilder b;
    std::string items;
    // Each element is a direct dictionary whose /N is its own index, so reading N later shows
    // whether a handle still leads to its own record and not to a neighbour's.
    for (int i = 0; i < kItems; ++i) items += "<< /N " + std::to_string(i) + " >> ";
    const auto array = static_cast<uint32_t>(b.Add("[" + items + "]"));
    b.AddPage();
    // Both documents come from the same bytes, so the array has the same object number in each.
    // Handles therefore have to be kept apart by document as well as by number.
    PDDoc keep = Open(b);
    PDDoc gone = Open(b);
    // Fetches the array by number and then every element, which gives each element a handle.
    // Calling it again on the same document must return the very same pointers, and that is how
    // the checks after each close detect a lost or replaced handle.
    const auto elements = [&](PDDoc doc) {
        PDObj a = HOST(ObjGetDirect)(HOST(RefNew)(doc, array));
        std::vector<PDObj> out;
        for (int i = 0; i < kItems; ++i) out.push_back(HOST(ArrayGetElement)(a, i));
        return out;
    };
    const std::vector<PDObj> kept = elements(keep);
    const std::vector<PDObj> closed = elements(gone);
    std::vector<PDObj> made;
    // These dictionaries belong to no document, so closing either one must leave them and their
    // values untouched.
    for (int i = 0; i < kItems; ++i) {
        made.push_back(HOST(DictNew)());
        HOST(DictSetInteger)(made.back(), "N", i);
    }

    Close(gone);
    // ASSERT ends the test at the first wrong handle, where EXPECT could print thousands of
    // failures for one cause.
    for (PDObj h : closed) ASSERT_EQ(HOST(ObjGetType)(h), annotix_sdk::kObjInvalid);
    EXPECT_EQ(elements(keep), kept);
    for (int i = 0; i < kItems; ++i) {
        ASSERT_EQ(HOST(DictGetInteger)(kept[static_cast<std::size_t>(i)], "N"), i);
        ASSERT_EQ(HOST(DictGetInteger)(made[static_cast<std::size_t>(i)], "N"), i);
    }
    // An address inside a live record is no handle.
    EXPECT_EQ(HOST(ObjGetType)(reinterpret_cast<PDObj>(reinterpret_cast<char*>(kept[0]) + 8)),
              annotix_sdk::kObjInvalid);

    // Documents whose handles fill blocks of their own give those blocks
    // back when they close; the records left and new ones stay sound.
    std::vector<PDDoc> others;
    for (int i = 0; i < 4; ++i) {
        others.push_back(Open(b));
        // Called only so that 3000 element handles come into being for this document; the returned
        // vector is dropped.
        elements(others.back());
    }
    for (PDDoc doc : others) Close(doc);
    std::vector<PDObj> later;
    // Makes 12000 new dictionaries, as many as the elements of the four closed documents (4 times
    // 3000). If room given back by those documents is used again, a clash with an older record
    // shows up in the three checks that follow.
    for (int i = 0; i < 4 * kItems; ++i) {
        later.push_back(HOST(DictNew)());
        HOST(DictSetInteger)(later.back(), "N", i);
    }
    EXPECT_EQ(elements(keep), kept);
    for (int i = 0; i < 4 * kItems; ++i) ASSERT_EQ(HOST(DictGetInteger)(later[static_cast<std::size_t>(i)], "N"), i);
    for (int i = 0; i < kItems; ++i) ASSERT_EQ(HOST(DictGetInteger)(made[static_cast<std::size_t>(i)], "N"), i);
}

TEST_F(ObjectsTest, WrongTypesGiveTheFallbacks) {
    PdfBuilder b;
    const int broken = b.Add("<< /Rect [1 2");  // unparseable: qpdf reads around it
    // One dictionary holds a value for nearly every case below. /Missing names an object number
    // that the file does not define. The inner Add for /RefNum runs while the argument is being
    // built, so the object holding 42 already has its number when this text is put together.
    const int d = b.Add(
        "<< /Rect 5 /Short [1 2 3] /Mixed [1 (a) 3 4] /Num 7 /Real 2.9 /Neg -2.9 /Str (x) /Name /N /Arr [1] "
        "/Dict << /A 1 >> /Missing 99 0 R /Broken " +
        PdfBuilder::Ref(broken) + " /Mat [1 2 3] /Huge 9999999999 /RefNum " + PdfBuilder::Ref(b.Add("42")) + " >>");
    b.AddPage();
    PDDoc doc = Open(b);
    PDObj dict = HOST(ObjGetDirect)(HOST(RefNew)(doc, static_cast<uint32_t>(d)));
    ASSERT_EQ(HOST(ObjGetType)(dict), annotix_sdk::kObjDictionary);

    // The rectangle starts as four nines, so zeros in the result prove that the getter wrote the
    // fallback and did not just leave its output alone.
    const auto rect = [this, dict](const char* key) {
        FloatRect r{9, 9, 9, 9};
        HOST(DictGetRect)(&r, dict, key);
        return std::vector<float>{r.left, r.bottom, r.right, r.top};
    };
    const auto matrix = [this, dict](const char* key) {
        // Starts as all zeros, which differs from the identity matrix, so an identity result can
        // only have come from the getter.
        Matrix m{};
        HOST(DictGetMatrix)(&m, dict, key);
        return std::vector<float>{m.a, m.b, m.c, m.d, m.e, m.f};
    };
    const std::vector<float> zeros{0, 0, 0, 0};
    const std::vector<float> identity{1, 0, 0, 1, 0, 0};
    struct Case {
        const char* what;
        std::function<bool()> holds;
    };
    // The conversions expected here: a real is cut towards zero, so 2.9 gives 2 and -2.9 gives -2;
    // 9999999999 is held at INT32_MAX; a negative value read as unsigned gives 0. The "Or" getter
    // uses its default both for an absent key and for a value of the wrong type, as with the
    // string under /Str, which gives 7.
    const Case cases[] = {
        {"rect that is a number", [&] { return rect("Rect") == zeros; }},
        {"rect absent", [&] { return rect("Nope") == zeros; }},
        {"rect of three numbers",
         [&] {
             // [1 2 3] fills left, bottom and right in order, and the missing fourth number reads
             // as 0. The sides are not sorted, so the top stays below the bottom.
             return rect("Short") == std::vector<float>{1, 2, 3, 0};
         }},
        {"rect with a string element",
         [&] {
             // Only the element that is no number turns into 0; [1 (a) 3 4] keeps its other three
             // values in their places.
             return rect("Mixed") == std::vector<float>{1, 0, 3, 4};
         }},
        {"rect of a broken object", [&] { return rect("Broken") == zeros; }},
        {"text of a number", [&] { return Text(dict, "Num").empty(); }},
        {"name of a number", [&] { return Name(dict, "Num").empty(); }},
        {"name of a string", [&] { return Name(dict, "Str") == "x"; }},
        {"dict of an array", [&] { return HOST(DictGetDict)(dict, "Arr") == nullptr; }},
        {"array of a dict", [&] { return HOST(DictGetArray)(dict, "Dict") == nullptr; }},
        {"stream of a dict", [&] { return HOST(DictGetStream)(dict, "Dict") == nullptr; }},
        {"dict of a missing object", [&] { return HOST(DictGetDict)(dict, "Missing") == nullptr; }},
        {"dict of a broken object", [&] { return HOST(DictGetDict)(dict, "Broken") == nullptr; }},
        {"integer of a real", [&] { return HOST(DictGetInteger)(dict, "Real") == 2; }},
        {"integer of a negative real", [&] { return HOST(DictGetInteger)(dict, "Neg") == -2; }},
        {"integer of a string", [&] { return HOST(DictGetInteger)(dict, "Str") == 0; }},
        {"integer too large", [&] { return HOST(DictGetInteger)(dict, "Huge") == INT32_MAX; }},
        {"integer through a reference", [&] { return HOST(DictGetInteger)(dict, "RefNum") == 42; }},
        {"integer-or of a string", [&] { return HOST(DictGetIntegerOr)(dict, "Str", 7) == 7; }},
        {"integer-or absent", [&] { return HOST(DictGetIntegerOr)(dict, "Nope", 7) == 7; }},
        {"integer-or present", [&] { return HOST(DictGetIntegerOr)(dict, "Num", 3) == 7; }},
        {"unsigned of a negative", [&] { return HOST(DictGetUInt)(dict, "Neg") == 0u; }},
        {"number of a name", [&] { return HOST(DictGetNumber)(dict, "Name") == 0.0f; }},
        {"number of a real", [&] { return std::fabs(HOST(DictGetNumber)(dict, "Real") - 2.9f) < 1e-6f; }},
        {"matrix of three numbers", [&] { return matrix("Mat") == identity; }},
        {"matrix absent", [&] { return matrix("Nope") == identity; }},
        // A reference to no object is null, and a null value is no entry.
        {"key of a missing object", [&] { return HOST(DictKeyExists)(dict, "Missing") == 0; }},
        {"element of a missing object", [&] { return HOST(DictGetElement)(dict, "Missing") == nullptr; }},
        {"getters on a number",
         [&] {
             // A handle of type number is passed to getters meant for containers. They have to
             // treat it as an empty dictionary or array.
             PDObj num = HOST(DictGetElement)(dict, "Num");
             return HOST(DictGetInteger)(num, "A") == 0 && HOST(ArrayGetCount)(num) == 0 &&
                    HOST(ObjGetDict)(num) == nullptr && Text(num, "A").empty();
         }},
        {"null handles",
         [&] {
             // The ones make the change visible: a null array still has to reset the rectangle to
             // zeros.
             FloatRect r{1, 1, 1, 1};
             HOST(ArrayGetRect)(&r, nullptr);
             return HOST(ObjGetType)(nullptr) == 0 && HOST(DictGetDict)(nullptr, "A") == nullptr &&
                    HOST(DictGetIntegerOr)(nullptr, "A", 3) == 3 && r.left == 0 && r.top == 0 &&
                    HOST(DictGetInteger)(dict, nullptr) == 0;
         }},
        {"a handle the host never made",
         [&] {
             // The address of a local variable stands for a pointer that was never handed out as a
             // handle. It has to give type 0, the same as null.
             int local = 0;
             return HOST(ObjGetType)(reinterpret_cast<PDObj>(&local)) == 0;
         }},
    };
    // The cases run only here, each with EXPECT, so one failure prints its description and the
    // remaining cases still run.
    for (const Case& c : cases) EXPECT_TRUE(c.holds()) << c.what;
}

TEST_F(ObjectsTest, TextStringsInEachEncoding) {
    struct Case {
        // PDF source text, put into the file as it stands. In the second case the doubled
        // backslash leaves the octal escape for the PDF parser: \351 becomes the byte 0xE9 and
        // \200 the byte 0x80.
        const char* literal;
        std::u16string text;
    };
    const Case cases[] = {
        {"(plain)", u"plain"},
        {"(caf\\351 \\200)", u"caf\u00e9 \u2022"},    // PDFDocEncoding, not Latin-1 at 0x80
        {"(\\303\\251)", u"\u00c3\u00a9"},            // UTF-8 bytes without a mark are PDFDoc
        {"<FEFF00480069D83DDE00>", u"Hi\U0001F600"},  // UTF-16BE with a surrogate pair
        {"<FEFF001B656E001B0041>", u"A"},             // a language escape is dropped
        {"<FEFFD800>", u"\uFFFD"},                    // an unpaired surrogate
        {"<EFBBBF48C3A9E282AC>", u"H\u00e9\u20ac"},   // UTF-8 with its mark
        {"/Marked", u"Marked"},                       // a name reads as its text
    };
    PdfBuilder b;
    std::vector<int> numbers;
    for (const Case& c : cases) numbers.push_back(b.Add(std::string("<< /T ") + c.literal + " >>"));
    b.AddPage();
    PDDoc doc = Open(b);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        PDObj dict = HOST(ObjGetDirect)(HOST(RefNew)(doc, static_cast<uint32_t>(numbers[i])));
        EXPECT_EQ(Text(dict, "T"), cases[i].text) << cases[i].literal;
    }
    PDObj first = HOST(ObjGetDirect)(HOST(RefNew)(doc, static_cast<uint32_t>(numbers[1])));
    // The same string read two ways: Text decodes 0xE9 and 0x80 to an accented e and a bullet,
    // while Name hands back the two bytes unchanged.
    EXPECT_EQ(Name(first, "T"), "caf\xE9 \x80") << "a string's name is its bytes";
}

TEST_F(ObjectsTest, IterationVisitsEveryEntryAsStored) {
    PdfBuilder b;
    const int target = b.Add("<< /X 1 >>");
    // /B is written before /A, and /N has a null value. The walk has to give A, B, C: in the order
    // of the keys, and without /N, because a null value counts as no entry.
    const int d = b.Add("<< /B 2 /A " + PdfBuilder::Ref(target) + " /C /Name /N null >>");
    b.AddPage();
    PDDoc doc = Open(b);
    PDObj dict = HOST(ObjGetDirect)(HOST(RefNew)(doc, static_cast<uint32_t>(d)));

    std::vector<std::string> keys;
    std::vector<int32_t> types;
    DictPos pos = HOST(DictGetStartPosition)(dict);
    // The position moves on with each call and becomes null after the last entry. The guard stops
    // after ten steps, so a walk that never ends fails the comparison below and does not hang the
    // test.
    for (int guard = 0; pos != nullptr && guard < 10; ++guard) {
        BStr key = nullptr;
        PDObj value = HOST(DictGetNextElement)(dict, &pos, &key);
        keys.push_back(TakeText(key));
        types.push_back(HOST(ObjGetType)(value));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"A", "B", "C"}));
    // The first type is a reference although its target is a dictionary, because the walk does not
    // resolve what it finds.
    EXPECT_EQ(types,
              (std::vector<int32_t>{annotix_sdk::kObjReference, annotix_sdk::kObjNumber, annotix_sdk::kObjName}));
    // An empty dictionary has no first position, so a loop that tests for null before its first
    // step does nothing.
    EXPECT_EQ(HOST(DictGetStartPosition)(HOST(DictNew)()), nullptr);
    // A walk that ended can start again.
    DictPos again = HOST(DictGetStartPosition)(dict);
    BStr key = nullptr;
    EXPECT_NE(HOST(DictGetNextElement)(dict, &again, &key), nullptr);
    EXPECT_EQ(TakeText(key), "A");
}

// Keys of every length (the look-up reads names in words), many of them
// (the table of names grows), near misses, with and without their slash.
TEST_F(ObjectsTest, NewDictionariesFindEveryKeyTheyHold) {
    PDObj dict = HOST(DictNew)();
    std::vector<std::string> keys;
    // Gives 48 keys, two for each length from 1 to 24: "a" and "b", then "ka" and "kb", and so on.
    // The two keys of a pair differ only in their last byte, so a look-up that leaves out the end
    // of a name would mix them up.
    for (int length = 1; length <= 24; ++length)
        for (char last : {'a', 'b'}) keys.push_back(std::string(static_cast<std::size_t>(length - 1), 'k') + last);
    for (int i = 0; i < 3000; ++i) keys.push_back("Many" + std::to_string(i));
    // Keys at odd positions are stored with a leading slash and those at even positions without.
    // Both spellings have to name the same entry, which the next loop checks by reading every key
    // in both forms.
    for (std::size_t i = 0; i < keys.size(); ++i)
        HOST(DictSetInteger)(dict, (i % 2 ? "/" + keys[i] : keys[i]).c_str(), static_cast<int32_t>(i));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_EQ(HOST(DictGetInteger)(dict, keys[i].c_str()), static_cast<int32_t>(i));
        EXPECT_EQ(HOST(DictGetInteger)(dict, ("/" + keys[i]).c_str()), static_cast<int32_t>(i));
    }
    // Each name is close to a stored one: another last letter, the number just past Many2999,
    // another case, a trailing space, a different length.
    for (const char* absent : {"kkkc", "Many3000", "many1", "Many1 ", "kkkkkkkkkkkkkkkkkkkkkkkkkb"})
        EXPECT_EQ(HOST(DictKeyExists)(dict, absent), 0) << absent;
    // An empty key is no key.
    for (const char* empty : {"", "/"}) {
        HOST(DictSetInteger)(dict, empty, 7);
        EXPECT_EQ(HOST(DictKeyExists)(dict, empty), 0);
    }
    std::size_t walked = 0;
    for (DictPos pos = HOST(DictGetStartPosition)(dict); pos != nullptr; ++walked) {
        BStr key = nullptr;
        HOST(DictGetNextElement)(dict, &pos, &key);
        TakeText(key);
    }
    // The count has to be exactly 3048, that is 48 plus 3000. More would mean that a slashed
    // spelling or an empty key had made an entry of its own.
    EXPECT_EQ(walked, keys.size());
}

TEST_F(ObjectsTest, NewObjectsAttachWhenStoredOrMadeIndirect) {
    PDDoc doc = HOST(PDDocNew)();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(HOST(PDDocGetPageCount)(doc), 0);
    PDObj first = HOST(PDDocCreatePage)(doc, 0);
    PDObj last = HOST(PDDocCreatePage)(doc, 1);
    // Inserting at 0 pushes the earlier pages back, so the order becomes front, first, last.
    PDObj front = HOST(PDDocCreatePage)(doc, 0);
    // With three pages, index 4 lies beyond the end. The call returns null, and the count checked
    // next is still 3.
    EXPECT_EQ(HOST(PDDocCreatePage)(doc, 4), nullptr);
    ASSERT_EQ(HOST(PDDocGetPageCount)(doc), 3);
    EXPECT_EQ(HOST(PDDocGetPage)(doc, 0), front);
    EXPECT_EQ(HOST(PDDocGetPage)(doc, 1), first);
    EXPECT_EQ(HOST(PDDocGetPage)(doc, 2), last);
    // Indexes follow insertions in front; objects that are no page give -1.
    EXPECT_EQ(HOST(PDDocGetPageIndexByObjNum)(doc, HOST(ObjGetObjNum)(last)), 2);
    EXPECT_EQ(HOST(PDDocGetPageIndexByObjNum)(doc, HOST(ObjGetObjNum)(front)), 0);
    EXPECT_EQ(HOST(PDDocGetPageIndexByObjNum)(doc, HOST(ObjGetObjNum)(first)), 1);
    EXPECT_EQ(HOST(PDDocGetPageIndexByObjNum)(doc, HOST(ObjGetObjNum)(HOST(PDDocGetRoot)(doc))), -1);
    EXPECT_EQ(HOST(PDDocGetPageIndexByObjNum)(doc, 9999), -1);
    EXPECT_EQ(HOST(DictKeyExists)(first, "MediaBox"), 0);

    // A direct value keeps its handle once stored.
    PDObj resources = HOST(DictNew)();
    PDObj fonts = HOST(DictNew)();
    // Both dictionaries are still direct here, and fonts goes into resources before resources goes
    // into the page. The handles have to stay valid through both steps.
    HOST(DictSetAt)(resources, "Font", fonts, doc);
    HOST(DictSetAt)(first, "Resources", resources, doc);
    EXPECT_EQ(HOST(DictGetDict)(first, "Resources"), resources);
    EXPECT_EQ(HOST(DictGetDict)(resources, "Font"), fonts);
    // Changes the dictionary through its old handle after it was stored. The next check reads the
    // value by way of the page, which works only if storing keeps the same object and makes no
    // copy.
    HOST(DictSetName)(fonts, "Kind", "Helvetica");
    EXPECT_EQ(Name(HOST(DictGetDict)(HOST(DictGetDict)(first, "Resources"), "Font"), "Kind"), "Helvetica");

    // Made indirect: the same handle, now with a number; stored as a reference.
    PDObj form = HOST(DictNew)();
    // Returns the new object number, or 0 when the object is refused. Adding the same object again
    // gives the number it already has and makes no second object.
    const uint32_t n = HOST(PDDocAddIndirectObject)(doc, form);
    ASSERT_NE(n, 0u);
    EXPECT_EQ(HOST(ObjGetObjNum)(form), n);
    EXPECT_EQ(HOST(PDDocAddIndirectObject)(doc, form), n);
    EXPECT_EQ(HOST(ObjGetDirect)(HOST(RefNew)(doc, n)), form);
    // The form now has a number, so storing it puts a reference into the dictionary.
    // DictGetElement shows that reference, and DictGetDict follows it back to the form's handle.
    HOST(DictSetAt)(fonts, "F1", form, doc);
    EXPECT_EQ(HOST(ObjGetType)(HOST(DictGetElement)(fonts, "F1")), annotix_sdk::kObjReference);
    EXPECT_EQ(HOST(DictGetDict)(fonts, "F1"), form);
    HOST(DictSetReference)(resources, "Again", doc, n);
    EXPECT_EQ(HOST(DictGetDict)(resources, "Again"), form);

    PDObj box = HOST(ArrayNew)();
    // 612 and 791.5 have exact float values, so the comparisons below can use plain equality.
    for (float v : {0.0f, 0.0f, 612.0f, 791.5f}) HOST(ArrayAddNumber)(box, v);
    HOST(DictSetAt)(first, "MediaBox", box, doc);
    FloatRect r{};
    HOST(DictGetRect)(&r, first, "MediaBox");
    EXPECT_EQ(r.right, 612.0f);
    EXPECT_EQ(r.top, 791.5f);
    PDObj refs = HOST(ArrayNew)();
    HOST(ArrayAddReference)(refs, doc, n);
    // ArrayAdd on an object with a number stores a reference, just as ArrayAddReference does one
    // line above. The box has no number, so it goes in as a value and keeps its handle.
    HOST(ArrayAdd)(refs, form);
    HOST(ArrayAdd)(refs, box);
    ASSERT_EQ(HOST(ArrayGetCount)(refs), 3);
    EXPECT_EQ(HOST(ObjGetType)(HOST(ArrayGetElement)(refs, 1)), annotix_sdk::kObjReference);
    EXPECT_EQ(HOST(ArrayGetArray)(refs, 2), box);

    HOST(PDDocClose)(doc);
    // One of these has an object number and the other was stored as a direct value; closing the
    // document ends both.
    EXPECT_EQ(HOST(ObjGetType)(form), annotix_sdk::kObjInvalid);
    EXPECT_EQ(HOST(ObjGetType)(resources), annotix_sdk::kObjInvalid);
    HOST(PDDocClose)(doc);  // a second close is ignored
}

// New objects are the editor's own records until they go into a document
// qpdf holds: there they become its objects, the handles unchanged.
TEST_F(ObjectsTest, NewObjectsStoredInASourceKeepTheirHandles) {
    PdfBuilder b;
    const int target = b.Add("<< /Kept 1 >>");
    b.AddPage();
    PDDoc doc = Open(b);
    PDObj dict = HOST(ObjGetDirect)(HOST(RefNew)(doc, static_cast<uint32_t>(target)));
    PDObj made = HOST(DictNew)();
    PDObj inner = HOST(ArrayNew)();
    HOST(ArrayAddNumber)(inner, 2.5f);
    // Neither object is in a document yet, so no document is given. When the outer dictionary is
    // stored in the opened file below, the array inside it has to come along with its handle
    // intact.
    HOST(DictSetAt)(made, "A", inner, nullptr);
    HOST(DictSetInteger)(made, "N", 1);
    HOST(DictSetAt)(dict, "Made", made, doc);
    EXPECT_EQ(HOST(DictGetDict)(dict, "Made"), made);
    EXPECT_EQ(HOST(DictGetArray)(made, "A"), inner);
    EXPECT_EQ(HOST(ArrayGetNumber)(inner, 0), 2.5f);
    HOST(DictSetInteger)(made, "N", 2);
    EXPECT_EQ(HOST(DictGetInteger)(HOST(DictGetDict)(dict, "Made"), "N"), 2) << "a change after it was stored";
    PDObj stream = HOST(StreamNew)();
    HOST(StreamSetData)(stream, reinterpret_cast<const uint8_t*>("q Q"), 3, HOST(DictNew)());
    HOST(DictSetAt)(dict, "S", stream, doc);
    EXPECT_EQ(HOST(DictGetStream)(dict, "S"), stream);
    // In PDF a stream is always an indirect object, so storing one in a dictionary has to give it
    // a number, even though nobody asked for that with PDDocAddIndirectObject.
    EXPECT_NE(HOST(ObjGetObjNum)(stream), 0u);
    EXPECT_EQ(HOST(StreamGetRawSize)(stream), 3);
    // A reference made in a new document is no value of this one.
    PDDoc other = HOST(PDDocNew)();
    PDObj elsewhere = HOST(DictNew)();
    const uint32_t number = HOST(PDDocAddIndirectObject)(other, elsewhere);
    // The number means something only in the document that gave it out. Stored here it could point
    // to an unrelated object, so the call leaves the dictionary without the entry.
    HOST(DictSetAt)(dict, "Elsewhere", HOST(RefNew)(other, number), doc);
    EXPECT_EQ(HOST(DictKeyExists)(dict, "Elsewhere"), 0);
    HOST(PDDocClose)(other);
}

TEST_F(ObjectsTest, ValuesThatCannotBeStoredAreRefused) {
    PdfBuilder b;
    const int source = b.Add("<< /A 1 >>");
    b.AddPage();
    PDDoc other = Open(b);
    PDObj foreign = HOST(ObjGetDirect)(HOST(RefNew)(other, static_cast<uint32_t>(source)));
    PDDoc doc = HOST(PDDocNew)();
    PDObj page = HOST(PDDocCreatePage)(doc, 0);

    HOST(DictSetAt)(page, "Foreign", foreign, doc);
    EXPECT_EQ(HOST(DictKeyExists)(page, "Foreign"), 0) << "another document's object";
    // A result of 0 means refused: the object already belongs to the other document.
    EXPECT_EQ(HOST(PDDocAddIndirectObject)(doc, foreign), 0u);

    PDObj outer = HOST(DictNew)();
    PDObj inner = HOST(DictNew)();
    HOST(DictSetAt)(outer, "Inner", inner, doc);
    // outer already holds inner directly, so storing outer in inner would close a loop of direct
    // values, which has no finite written form. References could express such a loop, but neither
    // dictionary has an object number.
    HOST(DictSetAt)(inner, "Outer", outer, doc);
    HOST(DictSetAt)(outer, "Self", outer, doc);
    EXPECT_EQ(HOST(DictKeyExists)(inner, "Outer"), 0) << "a direct cycle";
    EXPECT_EQ(HOST(DictKeyExists)(outer, "Self"), 0);

    // Closing a window's document is not the caller's to do.
    HOST(PDDocClose)(other);
    // PDDocClose leaves a document opened from a file as it is, so its handles stay valid. The
    // document made with PDDocNew does close with the same call, as other tests here check.
    EXPECT_EQ(HOST(ObjGetType)(foreign), annotix_sdk::kObjDictionary);
    HOST(PDDocClose)(doc);
}

TEST_F(ObjectsTest, ClonesAreUnattachedCopies) {
    PdfBuilder b;
    const int d = b.Add("<< /Inner << /V 1 >> /N 5 >>");
    const int kind = b.Add("<< /Kind /Square >>");
    b.AddPage();
    PDDoc doc = Open(b);
    PDObj original = HOST(ObjGetDirect)(HOST(RefNew)(doc, static_cast<uint32_t>(d)));

    // The second argument chooses the depth: 1 copies the nested values too, 0 copies only the top
    // level and shares what lies below.
    PDObj deep = HOST(ObjClone)(original, 1);
    PDObj shallow = HOST(ObjClone)(original, 0);
    ASSERT_NE(deep, original);
    EXPECT_EQ(HOST(ObjGetObjNum)(deep), 0u);
    // Setting V to 2 in the deep copy has to leave the original's V at 1, which shows that the
    // nested dictionary was copied as well.
    HOST(DictSetInteger)(HOST(DictGetDict)(deep, "Inner"), "V", 2);
    EXPECT_EQ(HOST(DictGetInteger)(HOST(DictGetDict)(original, "Inner"), "V"), 1);
    HOST(DictSetInteger)(shallow, "N", 6);
    EXPECT_EQ(HOST(DictGetInteger)(original, "N"), 5);
    // The shallow copy has its own entries, so its N could change alone, but /Inner is the same
    // object with the same handle in both. A change to Inner through the shallow copy would
    // therefore also reach the original.
    EXPECT_EQ(HOST(DictGetDict)(shallow, "Inner"), HOST(DictGetDict)(original, "Inner"));

    PDObj number = HOST(ObjClone)(HOST(DictGetElement)(original, "N"), 1);
    EXPECT_EQ(HOST(ObjGetType)(number), annotix_sdk::kObjNumber);

    // Clones of names and small numbers share one object of that value;
    // each is a handle of its own, and making one indirect leaves the
    // others' values direct.
    PDObj name = HOST(DictGetElement)(HOST(ObjGetDirect)(HOST(RefNew)(doc, static_cast<uint32_t>(kind))), "Kind");
    PDObj first = HOST(ObjClone)(name, 1);
    PDObj second = HOST(ObjClone)(name, 1);
    PDObj third = HOST(ObjClone)(name, 1);
    EXPECT_NE(first, second);
    PDDoc made = HOST(PDDocNew)();
    PDObj holder = HOST(DictNew)();
    // The holder is made indirect first, so that what is stored in it below belongs to a document.
    HOST(PDDocAddIndirectObject)(made, holder);
    HOST(DictSetAt)(holder, "A", second, made);
    HOST(DictSetAt)(holder, "N", HOST(ObjClone)(number, 1), made);
    HOST(DictSetAt)(original, "Back", third, doc);  // the same value in another document
    // The order matters: the second and third clones are already stored, in two different
    // documents, when the first gets a number. If the number went to the shared value, /A and
    // /Back would turn into references, which the two type checks below would show.
    ASSERT_NE(HOST(PDDocAddIndirectObject)(made, first), 0u);
    EXPECT_NE(HOST(ObjGetObjNum)(first), 0u);
    EXPECT_EQ(HOST(ObjGetType)(HOST(DictGetElement)(holder, "A")), annotix_sdk::kObjName);
    EXPECT_EQ(HOST(ObjGetType)(HOST(DictGetElement)(original, "Back")), annotix_sdk::kObjName);
    EXPECT_EQ(Name(holder, "A"), "Square");
    EXPECT_EQ(HOST(DictGetInteger)(holder, "N"), 5);
    HOST(PDDocClose)(made);
    EXPECT_EQ(Name(original, "Back"), "Square") << "the value outlives the other document";

    // Never attached: gone at the editor's reset.
    ResetHost({});
    EXPECT_EQ(HOST(ObjGetType)(deep), annotix_sdk::kObjInvalid);
}

TEST_F(ObjectsTest, DamagedFileStillYieldsItsAnnotations) {
    PdfBuilder b;
    const int a = b.Add("<< /Type /Annot /Subtype /Square /Rect [1 2 3 4] /Contents (kept) >>");
    const int c = b.Add("<< /Type /Annot /Subtype /Text /Rect [5 6 7 8] /IRT " + PdfBuilder::Ref(a) + " >>");
    b.AddPage({a, c});
    std::string bytes = b.Bytes();
    // Cut the cross-reference table after its second entry: every offset
    // after that is gone and qpdf has to find the objects by scanning.
    const std::size_t xref = bytes.rfind("\nxref\n") + 1;
    // Finds the entry of object 0, the free one marked 65535, and steps to the start of the next
    // line, which is the entry of object 1.
    const std::size_t entries = bytes.find('\n', bytes.find("65535 f", xref)) + 1;
    // Entries of a classic cross-reference table are 20 bytes long, so this keeps those of objects
    // 1 and 2 and drops the rest.
    const std::size_t cut = entries + 2 * 20;
    const std::size_t trailer = bytes.find("trailer", xref);
    // Joins the shortened table to the trailer. No byte before the table moves, so the objects
    // stay where they were and only the list of their places is incomplete.
    bytes = bytes.substr(0, cut) + bytes.substr(trailer);
    auto opened = fixtures::OpenBytes(bytes);
    ASSERT_NE(opened, nullptr);
    // A warning shows that the damage was really noticed, so the checks below do test a repaired
    // file. The count has to be read before the document is moved into Keep.
    EXPECT_GT(opened->WarningCount(), 0u);
    PDDoc doc = Keep(std::move(opened));

    PageObj po = HOST(PageObjNew)();
    ASSERT_NE(HOST(PageObjLoad)(po, doc, HOST(PDDocGetPage)(doc, 0), 0), 0);
    AnnotList list = HOST(AnnotListNew)(po);
    ASSERT_EQ(HOST(AnnotListCount)(list), 2);
    Annot square = HOST(AnnotListGet)(list, 0);
    BStr subtype = nullptr;
    HOST(AnnotGetSubtype)(square, &subtype);
    EXPECT_EQ(TakeText(subtype), "Square");
    EXPECT_EQ(Text(HOST(AnnotGetDict)(square), "Contents"), u"kept");
    // The reply is still found through its /IRT, so the references between objects work again
    // after the scan, not just the objects themselves.
    EXPECT_EQ(HOST(AnnotCountReplies)(square), 1);
    HOST(AnnotListDestroy)(list);
    HOST(PageObjDestroy)(po);
}

}  // namespace
}  // namespace editor_test
