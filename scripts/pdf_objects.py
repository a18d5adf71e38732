"""Writing small PDF files object by object, for the sample and benchmark generators.

Objects are bytes in PDF syntax, numbered as they are put; the file is
written with a classic cross-reference table and a fixed /ID, so the same
objects always give the same bytes.
"""
import zlib


def pdf_string(text):
    """A PDF string: literal for printable ASCII, UTF-16BE with a byte-order mark otherwise."""
    if all(32 <= ord(c) < 127 for c in text):
        return b"(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)").encode() + b")"
    return b"<FEFF" + text.encode("utf-16-be").hex().upper().encode() + b">"


def numbers(values):
    return b"[%s]" % b" ".join(b"%g" % v for v in values)


class Document:
    def __init__(self):
        self.objects = {}
        self.next_number = 1

    def reserve(self):
        number = self.next_number
        self.next_number += 1
        return number

    def put(self, body, number=None):
        if number is None:
            number = self.reserve()
        self.objects[number] = body
        return number

    def stream(self, dictionary, data, compress=True):
        if compress:
            data = zlib.compress(data, 9)
            dictionary += b" /Filter /FlateDecode"
        return self.put(b"<< " + dictionary + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream")

    def form(self, bbox, content, resources=b"", matrix=None):
        extra = b" /Resources " + resources if resources else b""
        if matrix:
            extra += b" /Matrix " + numbers(matrix)
        return self.stream(b"/Type /XObject /Subtype /Form /BBox " + numbers(bbox) + extra, content)

    def write(self, path, root):
        with open(path, "wb") as f:
            for chunk in self.chunks(root):
                f.write(chunk)

    def chunks(self, root):
        yield b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"
        position = 15
        offsets = {}
        for number in sorted(self.objects):
            offsets[number] = position
            chunk = b"%d 0 obj\n" % number + self.objects[number] + b"\nendobj\n"
            position += len(chunk)
            yield chunk
        size = max(self.objects) + 1
        table = [b"xref\n0 %d\n0000000000 65535 f \n" % size]
        for number in range(1, size):
            table.append((b"%010d 00000 n \n" % offsets[number]) if number in offsets else b"0000000000 65535 f \n")
        yield b"".join(table)
        yield (b"trailer\n<< /Size %d /Root %d 0 R /ID [<a17e5d0c0ffee0000000000000000001> "
               b"<a17e5d0c0ffee0000000000000000001>] >>\nstartxref\n%d\n%%%%EOF\n" % (size, root, position))
