// Streams: encoded and decoded data, new streams before and after they
// belong to a document, host memory handed over, decoding limits.
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

#include <zlib.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf/host_memory.h"
#include "pdf/object_table.h"
#include "pdf/pdf_handles.h"
#include "pdf/pdf_io.h"
#include "pdf/pdf_saver.h"
#include "pdf_test.h"

namespace editor_test {
namespace {

using fixtures::PdfBuilder;

// These helpers go through the host operations and not through the editor's own structures, so a
// test built on them compares what a module would see.
class StreamsTest : public PdfTest {
protected:
    std::string Raw(PDObj stream) const {
        // The size is asked first so that one read from offset 0 can take everything. The string
        // is then cut to the count the read returned, so a short read shows up as a shorter string
        // and not as trailing zero bytes.
        std::string out(static_cast<std::size_t>(HOST(StreamGetRawSize)(stream)), '\0');
        const int32_t n =
            HOST(StreamGetRawData)(stream, 0, reinterpret_cast<uint8_t*>(out.data()), static_cast<int32_t>(out.size()));
        out.resize(static_cast<std::size_t>(n));
        return out;
    }
    // The loaded bytes, or "<failed>".
    std::string Load(PDObj stream, int32_t raw = 0, int32_t limit = 0) const {
        // The reader lives only for this call, so its bytes are copied into `out` before it is
        // destroyed. A `raw` of 1 asks for the encoded bytes, and a `limit` of 0 sets no limit of
        // the caller's. A stream that loads with no data gives an empty string, which keeps it
        // apart from a failed load.
        StreamAcc reader = HOST(StreamAccNew)();
        std::string out = "<failed>";
        if (HOST(StreamAccLoad)(reader, stream, raw, limit) != 0)
            out.assign(reinterpret_cast<const char*>(HOST(StreamAccGetData)(reader)),
                       static_cast<std::size_t>(HOST(StreamAccGetSize)(reader)));
        HOST(StreamAccDestroy)(reader);
        return out;
    }
    // Resolves the reference before returning, so callers hold the stream's own handle and can
    // compare it with == against handles reached by other paths.
    PDObj Stream(PDDoc doc, int number) const {
        return HOST(ObjGetDirect)(HOST(RefNew)(doc, static_cast<uint32_t>(number)));
    }
};

// This text is 34 bytes long, and StreamsInAFile spells that number out in an object of its own.
// Whoever changes the text has to change that object too.
const std::string kContent = "BT /F1 12 Tf (Hello, world) Tj ET\n";

TEST_F(StreamsTest, FlateStreamGivesEncodedAndDecodedData) {
    PdfBuilder b;
    const std::string packed = fixtures::Flate(kContent);
    const int s = b.AddStream("<< /Filter /FlateDecode >>", packed);
    // The two failing streams fail for different reasons: this one names a filter that can be
    // decoded but holds data that does not fit it, while the next names a filter that the load
    // does not decode.
    const int garbage = b.AddStream("<< /Filter /FlateDecode >>", "not zlib at all");
    const int unknown = b.AddStream("<< /Filter /JBIG2Decode >>", "xx");
    const int plain = b.AddStream("<< >>", kContent);
    b.AddPage();
    PDDoc doc = Open(b);

    PDObj stream = Stream(doc, s);
    ASSERT_EQ(HOST(ObjGetType)(stream), annotix_sdk::kObjStream);
    EXPECT_EQ(HOST(StreamGetRawSize)(stream), static_cast<int32_t>(packed.size()));
    EXPECT_EQ(Raw(stream), packed);
    EXPECT_EQ(Load(stream), kContent);
    EXPECT_EQ(Load(stream, 1), packed);
    EXPECT_EQ(Load(HOST(RefNew)(doc, static_cast<uint32_t>(s))), kContent) << "through a reference";
    EXPECT_EQ(Load(stream, 0, 5), kContent.substr(0, 5)) << "a limit keeps the first bytes";
    EXPECT_EQ(Load(Stream(doc, plain)), kContent);
    EXPECT_EQ(Load(Stream(doc, garbage)), "<failed>");
    EXPECT_EQ(Load(Stream(doc, unknown)), "<failed>");
    EXPECT_EQ(Load(HOST(StreamGetDict)(stream)), "<failed>") << "a dictionary is no stream";

    // Partial raw reads stop at the end.
    uint8_t tail[64];
    // From three bytes before the end, a request for 64 yields 3. An offset exactly at the end and
    // a negative one both yield 0, so a caller can loop until it gets 0.
    EXPECT_EQ(HOST(StreamGetRawData)(stream, static_cast<int32_t>(packed.size()) - 3, tail, 64), 3);
    EXPECT_EQ(HOST(StreamGetRawData)(stream, static_cast<int32_t>(packed.size()), tail, 64), 0);
    EXPECT_EQ(HOST(StreamGetRawData)(stream, -1, tail, 64), 0);

    PDObj dict = HOST(StreamGetDict)(stream);
    EXPECT_EQ(Name(dict, "Filter"), "FlateDecode");
    EXPECT_EQ(Name(stream, "Filter"), "FlateDecode") << "a stream stands for its dictionary";
    // This compares handles, not contents: both operations must lead to one and the same
    // dictionary object.
    EXPECT_EQ(HOST(ObjGetDict)(stream), dict);
}

// `mebibytes` of zeros, compressed a chunk at a time: about 1 KiB each.
std::string CompressedZeros(int mebibytes) {
    // The same zeroed mebibyte is fed in again and again, so 300 MiB of decoded data can be made
    // without ever holding it in memory.
    z_stream z{};
    if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) throw std::runtime_error("deflateInit");
    std::vector<unsigned char> chunk(std::size_t{1} << 20, 0);
    std::string out;
    unsigned char buffer[1 << 16];
    for (int i = 0; i < mebibytes; ++i) {
        z.next_in = chunk.data();
        z.avail_in = static_cast<uInt>(chunk.size());
        // Z_FINISH may come only with the last chunk, since it ends the zlib stream. For two
        // mebibytes the first round passes Z_NO_FLUSH and the second Z_FINISH.
        const int flush = i + 1 == mebibytes ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled buffer means that deflate may have more to give, so it is called
        // again until it leaves room. Only then has the whole chunk been taken in, and next_in may
        // be set anew.
        do {
            z.next_out = buffer;
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(reinterpret_cast<char*>(buffer), sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

// A source whose streams the editor reads from the file itself: an
// appearance naming a font and itself, and streams left to qpdf (a
// /Length that is wrong or indirect).
struct StreamsInAFile {
    StreamsInAFile() {
        // The objects are added in a fixed order because the appearance has to name its own number
        // before it exists. Anything added between the font and the appearance would make /Me
        // point to another object.
        font = b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        // Numbered next.
        const std::string self = PdfBuilder::Ref(font + 1);
        appearance = b.AddStream(
            "<< /Type /XObject /Subtype /Form /BBox [0 0 20 10.5] /Filter /FlateDecode "
            "/Resources << /Font << /F1 " +
                PdfBuilder::Ref(font) + " >> /XObject << /Me " + self + " >> >> >>",
            fixtures::Flate(kContent));
        // The dictionary claims 3 bytes while the data has 34, so a reader that trusted it would
        // stop after "BT ".
        wrongLength = b.AddStream("<< /Length 3 >>", kContent);
        length = b.Add("34");
        // This length is correct, but it is a reference, so finding the end of the data means
        // looking up another object first.
        indirectLength = b.AddStream("<< /Length " + PdfBuilder::Ref(length) + " >>", kContent);
        // The annotation gives a second path to the appearance, through /AP and /N. Look uses it
        // to check that both paths end at the same handle.
        annot = b.Add("<< /Type /Annot /Subtype /Square /Rect [0 0 20 10] /AP << /N " + PdfBuilder::Ref(appearance) +
                      " >> >>");
        b.AddPage({annot});
    }
    PdfBuilder b;
    int font = 0, appearance = 0, wrongLength = 0, length = 0, indirectLength = 0, annot = 0;
};

class FileStreamsTest : public StreamsTest {
protected:
    // Everything one way of reading produced, gathered so that two ways can be compared as a
    // whole. The defaulted comparison covers each member, so a new field is compared without
    // further work.
    struct Seen {
        std::map<int, std::string> raw, decoded;
        std::string box, font;
        bool selfIsItself = false, sameThroughAnnotation = false;
        uint32_t addedAs = 0;
        bool operator==(const Seen&) const = default;
    };

    Seen Look(const editor::PdfIo& io, StreamsInAFile& f, std::vector<bool>* compact = nullptr) {
        // The choice of io is global. It is swapped only around Open and put back before the first
        // stream is looked at, so the reads below run with the earlier choice in force again.
        const editor::PdfIo& before = editor::CurrentPdfIo();
        editor::UsePdfIo(io);
        PDDoc doc = Open(f.b);
        editor::UsePdfIo(before);
        Seen seen;
        for (int n : {f.appearance, f.wrongLength, f.indirectLength}) {
            PDObj s = Stream(doc, n);
            seen.raw[n] = Raw(s);
            seen.decoded[n] = Load(s);
            // Asked after both reads, so a true here also shows that reading the data, raw or
            // decoded, leaves the stream compact.
            if (compact) compact->push_back(editor::objects::Live(s)->Compact());
        }
        PDObj s = Stream(doc, f.appearance);
        PDObj dict = HOST(StreamGetDict)(s);
        FloatRect box{};
        HOST(DictGetRect)(&box, dict, "BBox");
        seen.box = std::to_string(box.left) + " " + std::to_string(box.top);
        PDObj resources = HOST(DictGetDict)(dict, "Resources");
        seen.font = Name(HOST(DictGetDict)(HOST(DictGetDict)(resources, "Font"), "F1"), "BaseFont");
        // The element is a reference, which has to be resolved before it can equal `s`. Without
        // that step the comparison would be between a reference and the stream it names.
        PDObj me = HOST(ObjGetDirect)(HOST(DictGetElement)(HOST(DictGetDict)(resources, "XObject"), "Me"));
        seen.selfIsItself = me == s;
        PDObj annot = HOST(ObjGetDirect)(HOST(RefNew)(doc, static_cast<uint32_t>(f.annot)));
        seen.sameThroughAnnotation = HOST(ObjGetDirect)(HOST(DictGetElement)(HOST(DictGetDict)(annot, "AP"), "N")) == s;
        // The stream already belongs to this document, so adding it should give back the number it
        // has and not a new one. It comes last, after the other observations are made.
        seen.addedAs = HOST(PDDocAddIndirectObject)(doc, s);
        return seen;
    }
};

TEST_F(FileStreamsTest, StreamsReadFromTheFileReadAsQpdfReadsThem) {
    StreamsInAFile f;
    std::vector<bool> compact;
    const Seen ours = Look(editor::AcceleratedPdfIo(), f, &compact);
    // The order is that of the loop in Look: the appearance, the wrong length, the indirect
    // length.
    EXPECT_EQ(compact, (std::vector<bool>{true, false, false})) << "only the plain stream is read from the file";
    EXPECT_TRUE(ours == Look(editor::ReferencePdfIo(), f));
    EXPECT_EQ(ours.decoded.at(f.appearance), kContent);
    // The box is [0 0 20 10.5], so left is its first number and top its last. std::to_string
    // prints six decimals, hence 10.500000.
    EXPECT_EQ(ours.box, "0.000000 10.500000");
    EXPECT_EQ(ours.font, "Helvetica");
    EXPECT_TRUE(ours.selfIsItself);
    EXPECT_TRUE(ours.sameThroughAnnotation);
    EXPECT_EQ(ours.addedAs, static_cast<uint32_t>(f.appearance));
}

TEST_F(FileStreamsTest, AStreamReadFromTheFileBecomesQpdfsBeforeItChanges) {
    StreamsInAFile f;
    PDDoc doc = Open(f.b);
    editor::PdfDocument& d = *documents_.back();
    PDObj s = Stream(doc, f.appearance);
    // These handles are taken while the stream is still compact, so the checks after the change
    // can tell whether they survived it.
    PDObj dict = HOST(StreamGetDict)(s);
    PDObj box = HOST(DictGetArray)(dict, "BBox");
    ASSERT_TRUE(editor::objects::Live(s)->Compact());

    // A single write through the dictionary is enough to end the compact state of the whole
    // stream.
    HOST(DictSetName)(dict, "Name", "Changed");
    EXPECT_FALSE(editor::objects::Live(s)->Compact());
    EXPECT_EQ(Stream(doc, f.appearance), s) << "handles keep their identity";
    EXPECT_EQ(HOST(StreamGetDict)(s), dict);
    EXPECT_EQ(HOST(DictGetArray)(dict, "BBox"), box);
    EXPECT_EQ(HOST(ArrayGetCount)(box), 4);
    EXPECT_EQ(Name(s, "Name"), "Changed");
    QPDFObjectHandle q = d.Qpdf().getObject(f.appearance, 0);
    EXPECT_EQ(q.getDict().getKey("/Name").getName(), "/Changed") << "the change is qpdf's, which writes the source";
    EXPECT_EQ(Load(s), kContent);

    // Stored into the source: a reference to the object itself, not a copy.
    PdfBuilder plain;
    const int stream = plain.AddStream("<< /BBox [0 0 1 1] >>", kContent);
    const int holder = plain.Add("<< /Kind /Holder >>");
    plain.AddPage();
    PDDoc second = Open(plain);
    PDObj read = HOST(RefNew)(second, static_cast<uint32_t>(stream));
    ASSERT_TRUE(editor::objects::Live(HOST(ObjGetDirect)(read))->Compact());
    // Nothing in the stream itself changes here. Storing a reference to it in another object is
    // already enough to end its compact state, as the check on Compact below shows.
    HOST(DictSetAt)(HOST(ObjGetDirect)(HOST(RefNew)(second, static_cast<uint32_t>(holder))), "S", read, second);
    QPDFObjectHandle stored = documents_.back()->Qpdf().getObject(holder, 0).getKey("/S");
    EXPECT_TRUE(stored.isIndirect() && stored.getObjectID() == stream);
    EXPECT_FALSE(editor::objects::Live(HOST(ObjGetDirect)(read))->Compact());
    EXPECT_EQ(Load(read), kContent);
}

// The two sizes lie on either side of the limit without pinning it down: 300 MiB must be refused,
// and 2 MiB must load whole, which is 2 << 20 = 2097152 bytes.
TEST_F(StreamsTest, DecompressionBombIsRefused) {
    PdfBuilder b;
    const int s = b.AddStream("<< /Filter /FlateDecode >>", CompressedZeros(300));
    const int fits = b.AddStream("<< /Filter /FlateDecode >>", CompressedZeros(2));
    b.AddPage();
    PDDoc doc = Open(b);
    EXPECT_EQ(Load(Stream(doc, s)), "<failed>");
    EXPECT_EQ(Load(Stream(doc, fits)).size(), std::size_t{2} << 20);
}

TEST_F(StreamsTest, NewStreamKeepsItsHandlesWhenAttached) {
    PDDoc doc = HOST(PDDocNew)();
    PDObj stream = HOST(StreamNew)();
    PDObj dict = HOST(DictNew)();
    // Set before the dictionary is given to the stream. StreamSetData then takes this very
    // dictionary and not a copy, which the handle comparison below relies on.
    HOST(DictSetName)(dict, "Subtype", "Form");
    HOST(StreamSetData)
    (stream, reinterpret_cast<const uint8_t*>(kContent.data()), static_cast<int32_t>(kContent.size()), dict);
    EXPECT_EQ(HOST(ObjGetType)(stream), annotix_sdk::kObjStream);
    // Zero is the number of an object that no document holds yet.
    EXPECT_EQ(HOST(ObjGetObjNum)(stream), 0u);
    EXPECT_EQ(HOST(StreamGetDict)(stream), dict);
    EXPECT_EQ(Load(stream), kContent) << "readable before it belongs anywhere";

    const uint32_t n = HOST(PDDocAddIndirectObject)(doc, stream);
    ASSERT_NE(n, 0u);
    EXPECT_EQ(HOST(ObjGetObjNum)(stream), n);
    EXPECT_EQ(HOST(StreamGetDict)(stream), dict);
    // Looking the new number up must lead back to the handle made before attaching, so a module
    // may go on using the one it has.
    EXPECT_EQ(HOST(ObjGetDirect)(HOST(RefNew)(doc, n)), stream);
    // The write goes through the dictionary handle from before the attachment and is read back
    // through the stream, which shows that the two are still connected.
    HOST(DictSetName)(dict, "Type", "XObject");
    EXPECT_EQ(Name(stream, "Type"), "XObject");
    EXPECT_EQ(HOST(DictKeyExists)(dict, "Length"), 0) << "the length is written with the data";
    EXPECT_EQ(Load(stream), kContent);

    // Stored into a dictionary before it was made indirect: attached then.
    PDObj page = HOST(PDDocCreatePage)(doc, 0);
    PDObj contents = HOST(StreamNew)();
    HOST(StreamSetData)(contents, reinterpret_cast<const uint8_t*>("q Q"), 3, HOST(DictNew)());
    // A PDF stream can only be an indirect object, so storing this one directly in a dictionary
    // has to give it a number in `doc` on the way.
    HOST(DictSetAt)(page, "Contents", contents, doc);
    EXPECT_NE(HOST(ObjGetObjNum)(contents), 0u);
    EXPECT_EQ(HOST(DictGetStream)(page, "Contents"), contents);
    HOST(PDDocClose)(doc);
}

TEST_F(StreamsTest, EncodedDataKeepsFiltersAndDecodedDataDropsThem) {
    PdfBuilder b;
    const std::string packed = fixtures::Flate(kContent);
    const int s = b.AddStream("<< /Filter /FlateDecode /BBox [0 0 20 10] >>", packed);
    b.AddPage();
    PDDoc source = Open(b);
    PDObj original = Stream(source, s);

    // The module's copy: encoded bytes into host memory, handed over.
    PDDoc doc = HOST(PDDocNew)();
    PDObj copy = HOST(StreamNew)();
    PDObj copyDict = HOST(ObjClone)(HOST(StreamGetDict)(original), 1);
    HOST(StreamSetData)(copy, nullptr, 0, copyDict);
    // StreamSetData dropped the filters from the dictionary it was given, so /Filter is put back
    // before the encoded bytes arrive. Without it they would be taken as plain data.
    HOST(DictSetName)(copyDict, "Filter", "FlateDecode");
    const int32_t size = HOST(StreamGetRawSize)(original);
    auto* buffer = static_cast<uint8_t*>(HOST(MemAlloc)(static_cast<uint64_t>(size), 1));
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(HOST(StreamGetRawData)(original, 0, buffer, size), size);
    // Counted while the buffer is still allocated, so its release appears below as one block
    // fewer.
    const std::size_t blocks = editor::host_memory::LiveBlocks();
    // A length past the block is cut to the block.
    HOST(StreamSetDataEx)(copy, buffer, size + 1000, 1, 1);
    EXPECT_EQ(editor::host_memory::LiveBlocks(), blocks - 1) << "the host freed the block";
    ASSERT_NE(HOST(PDDocAddIndirectObject)(doc, copy), 0u);
    // The fourth argument above was 1, for encoded data: the bytes are kept as they came, /Filter
    // stays, and loading decodes them.
    EXPECT_EQ(Raw(copy), packed);
    EXPECT_EQ(Load(copy), kContent);
    EXPECT_EQ(Name(copy, "Filter"), "FlateDecode");

    // Decoded data replaces the filters.
    const std::string text = " q\n" + kContent + " Q\n";
    // The last two arguments are 0: the data is already decoded, and the memory is not handed
    // over. It belongs to `text`, so the host must not free it.
    HOST(StreamSetDataEx)
    (copy, reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())), static_cast<int32_t>(text.size()), 0, 0);
    EXPECT_EQ(HOST(DictKeyExists)(copy, "Filter"), 0);
    EXPECT_EQ(Raw(copy), text);
    EXPECT_EQ(Load(copy), text);

    // What was built is a document qpdf can write and read back, once
    // qpdf holds the streams the editor kept.
    editor::PdfDocument* built = editor::FromHandle(doc);
    editor::objects::HandToQpdf(built);
    EXPECT_EQ(Raw(copy), text) << "the handle reads the same";
    // QPDFWriter writes what can be reached from the trailer. Hanging the stream on the catalog
    // makes it part of the output and gives the second reading a fixed place to find it.
    built->Qpdf().getRoot().replaceKey("/Extra", editor::objects::Live(copy)->object);
    QPDFWriter writer(built->Qpdf());
    writer.setOutputMemory();
    writer.setStaticID(true);
    writer.write();
    auto written = writer.getBufferSharedPointer();
    // processMemoryFile reads from the caller's buffer without copying it, so `written` has to
    // outlive `reread`. Declaring it first ensures that.
    QPDF reread;
    reread.processMemoryFile("reread", reinterpret_cast<const char*>(written->getBuffer()), written->getSize());
    auto data = reread.getRoot().getKey("/Extra").getStreamData();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()), text);
    // The box came with the cloned dictionary, so it must have survived both changes of data as
    // well as the writing.
    EXPECT_EQ(reread.getRoot().getKey("/Extra").getDict().getKey("/BBox").unparse(), "[ 0 0 20 10 ]");
    HOST(PDDocClose)(doc);
}

TEST_F(StreamsTest, PendingStreamWithFiltersDecodes) {
    const std::string packed = fixtures::Flate(kContent);
    PDObj stream = HOST(StreamNew)();
    // A new stream already has a dictionary of its own, so the filter can be set before there is
    // any data and before any document is involved.
    HOST(DictSetName)(HOST(StreamGetDict)(stream), "Filter", "FlateDecode");
    HOST(StreamSetDataEx)
    (stream, reinterpret_cast<uint8_t*>(const_cast<char*>(packed.data())), static_cast<int32_t>(packed.size()), 1, 0);
    EXPECT_EQ(Load(stream), kContent);
    EXPECT_EQ(Load(stream, 1), packed);
    // One byte past the largest block must give null.
    EXPECT_EQ(HOST(MemAlloc)(editor::host_memory::kMaxBlock + 1, 0), nullptr);
}

// A /Filter that is neither a name nor an array of names: poppler and
// MuPDF read the data as if the bad filters were not there, qpdf refuses
// to decode the stream or to write it. The editor reads what the viewers
// read, and a copy into a made document is written that way.
TEST_F(StreamsTest, FiltersNoReaderTakesReadAsNone) {
    // The digits 42 54 20 45 54 0a are the bytes of "BT ET\n", and > ends the data. The case that
    // uses them has a good filter next to a null, so only the null is passed over and the good
    // filter still applies.
    const std::string hex = "42542045540a>";  // "BT ET\n"
    struct Case {
        const char* dict;
        std::string data;
        std::string decoded;
    } cases[] = {
        {"<< /Filter WFlateDecode >>", kContent, kContent},
        {"<< /Filter 7 /DecodeParms << /Predictor 12 >> >>", kContent, kContent},
        {"<< /Filter (FlateDecode) >>", kContent, kContent},
        {"<< /Filter [/ASCIIHexDecode null] >>", hex, "BT ET\n"},
        {"<< /Filter [WFlateDecode] >>", kContent, kContent},
    };
    // In the second case /DecodeParms asks for a predictor, yet the content comes back unchanged,
    // so the parameters are ignored along with the filter.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dict);
        PdfBuilder b;
        const int s = b.AddStream(c.dict, c.data);
        b.AddPage();
        PDDoc source = Open(b);
        PDObj original = Stream(source, s);
        EXPECT_EQ(Load(original), c.decoded);

        // The module's copy: the dictionary, then the filters (which setting
        // it drops), then the encoded bytes.
        PDDoc doc = HOST(PDDocNew)();
        ASSERT_NE(HOST(PDDocCreatePage)(doc, 0), nullptr);
        PDObj copy = HOST(StreamNew)();
        PDObj sourceDict = HOST(StreamGetDict)(original);
        HOST(StreamSetData)(copy, nullptr, 0, HOST(ObjClone)(sourceDict, 1));
        // A key the source lacks gives null and is skipped. Only the second case has /DecodeParms
        // to carry over.
        for (const char* key : {"Filter", "DecodeParms"})
            if (PDObj value = HOST(DictGetElement)(sourceDict, key))
                HOST(DictSetAt)(HOST(StreamGetDict)(copy), key, HOST(ObjClone)(value, 1), doc);
        const std::string raw = Raw(original);
        HOST(StreamSetDataEx)
        (copy, reinterpret_cast<uint8_t*>(const_cast<char*>(raw.data())), static_cast<int32_t>(raw.size()), 1, 0);
        EXPECT_EQ(Load(copy), c.decoded);
        const uint32_t number = HOST(PDDocAddIndirectObject)(doc, copy);
        ASSERT_NE(number, 0u);
        editor::PdfDocument* made = editor::FromHandle(doc);
        HOST(DictSetReference)(HOST(PDDocGetRoot)(doc), "Extra", doc, number);
        const std::filesystem::path out = scratch_.Path() / "copy.pdf";
        std::string error;
        ASSERT_TRUE(editor::SavePdf(*made, out, &error)) << error;
        // Both documents are closed before the file is opened again, so what qpdf finds can come
        // only from the saved bytes.
        HOST(PDDocClose)(doc);
        HOST(PDDocClose)(source);
        QPDF reread;
        // This only stops qpdf from printing its warnings. They are still recorded, so anyWarnings
        // below keeps its meaning, and it is asked after the stream was decoded because decoding
        // can add some.
        reread.setSuppressWarnings(true);
        reread.processFile(out.c_str());
        auto data = reread.getRoot().getKey("/Extra").getStreamData();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()), c.decoded);
        EXPECT_FALSE(reread.anyWarnings());
    }
}

}  // namespace
}  // namespace editor_test
