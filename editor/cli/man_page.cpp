#include "cli/man_page.h"

#include <sstream>
#include <vector>

namespace cli {
namespace {

// The help text's column where descriptions begin.
constexpr std::size_t kDescriptionColumn = 24;

std::size_t Indent(const std::string& line) {
    const std::size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? line.size() : first;
}

std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Text as roff shows it literally.
std::string Roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

// A term in bold up to its first blank ("csv" of "csv FILE.pdf [-o OUT.csv]"),
// or all of it when it is a list of options ("-o OUT.pdf").
std::string Term(const std::string& term) {
    const std::size_t blank = term.find(' ');
    if (term[0] != '-' || blank == std::string::npos) {
        if (blank == std::string::npos) return "\\fB" + Roff(term) + "\\fR";
        return "\\fB" + Roff(term.substr(0, blank)) + "\\fR" + Roff(term.substr(blank));
    }
    // "--lang CODE", "-q, --quiet", "--empty-pages, --no-empty-pages": the
    // options bold, their values in italics.
    std::string out;
    std::istringstream words(term);
    std::string word;
    bool first = true;
    while (words >> word) {
        if (!first) out += ' ';
        first = false;
        const bool option = word[0] == '-' || word[0] == '[';
        out += option ? "\\fB" + Roff(word) + "\\fR" : "\\fI" + Roff(word) + "\\fR";
    }
    return out;
}

struct Item {
    std::string term;  // empty for a paragraph of prose
    std::string text;
    int depth = 0;
};

struct Section {
    std::string title;
    std::vector<Item> items;  // terms and paragraphs, in the help's order
};

bool IsSectionTitle(const std::string& line) { return !line.empty() && line[0] != ' ' && line.back() == ':'; }

bool Balanced(const std::string& text) {
    int depth = 0;
    for (char c : text) depth += c == '[' ? 1 : c == ']' ? -1 : 0;
    return depth == 0;
}

// Whether the line's description starts at the description column, right
// after a term that ends there ("  settings [show|reset] print ...").
bool SplitsAtColumn(const std::string& line) {
    return line.size() > kDescriptionColumn && line[kDescriptionColumn - 1] == ' ' && line[kDescriptionColumn] != ' ' &&
           Balanced(line.substr(0, kDescriptionColumn));
}

// Splits "  name args   description" at its first gap of two blanks or at
// the description column; the term alone when there is no description.
Item SplitItem(const std::string& line, int depth) {
    Item item;
    item.depth = depth;
    const std::size_t indent = Indent(line);
    const std::size_t gap = line.find("  ", indent);
    if (gap != std::string::npos && gap < kDescriptionColumn) {
        item.term = Trim(line.substr(0, gap));
        item.text = Trim(line.substr(gap));
    } else if (SplitsAtColumn(line)) {
        item.term = Trim(line.substr(0, kDescriptionColumn));
        item.text = Trim(line.substr(kDescriptionColumn));
    } else {
        item.term = Trim(line);
    }
    return item;
}

std::vector<Section> Parse(const std::string& help, std::string& synopsis) {
    std::vector<std::string> lines;
    std::istringstream in(help);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::vector<Section> sections(1);
    sections[0].title = "DESCRIPTION";
    bool paragraphOpen = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.rfind("Usage: annotix", 0) == 0) {
            synopsis = Trim(line.substr(14));
            continue;
        }
        if (Trim(line).empty()) {
            paragraphOpen = false;
            continue;
        }
        if (IsSectionTitle(line)) {
            sections.push_back({line.substr(0, line.size() - 1), {}});
            paragraphOpen = false;
            continue;
        }
        std::vector<Item>& items = sections.back().items;
        const std::size_t indent = Indent(line);
        const std::string next = i + 1 < lines.size() ? lines[i + 1] : std::string();
        const bool nextIsDescription = !Trim(next).empty() && Indent(next) >= kDescriptionColumn - 4;
        const bool usageGoesOn = Indent(next) == 6 && Trim(next)[0] == '[';
        const std::size_t gap = line.find("  ", indent);
        // Inside a paragraph only a line with a gap before the description
        // column, or an option, starts a term.
        const bool mayStart = !paragraphOpen || gap < kDescriptionColumn || line[indent] == '-';
        const bool term = (indent == 2 || indent == 6) && mayStart &&
                          (gap < kDescriptionColumn || SplitsAtColumn(line) || nextIsDescription || usageGoesOn);
        const bool open = !items.empty() && !items.back().term.empty();
        if (open && indent >= kDescriptionColumn - 4) {
            Item& item = items.back();
            item.text += (item.text.empty() ? "" : " ") + Trim(line);
        } else if (open && indent == 6 && Trim(line)[0] == '[' && items.back().text.empty()) {
            items.back().term += " " + Trim(line);  // a usage that goes on
        } else if (term) {
            items.push_back(SplitItem(line, indent == 6 ? 1 : 0));
            paragraphOpen = false;
        } else {
            if (!paragraphOpen) items.push_back({});
            std::string& paragraph = items.back().text;
            paragraph += (paragraph.empty() ? "" : " ") + Trim(line);
            paragraphOpen = true;
        }
    }
    return sections;
}

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

std::string ManPage(const std::string& help, const std::string& version) {
    std::string synopsis;
    const std::vector<Section> sections = Parse(help, synopsis);
    std::string out;
    out += ".\\\" Made from the text of annotix --help; edit that, not this.\n";
    out += ".TH ANNOTIX 1 \"\" \"annotix " + Roff(version) + "\" \"User Commands\"\n";
    out += ".SH NAME\nannotix \\- summarise the comments of PDF files into a PDF document, export them to CSV\n";
    out += ".SH SYNOPSIS\n.B annotix\n" + Roff(synopsis) + "\n";
    for (const Section& section : sections) {
        if (section.items.empty()) continue;
        const std::string title = section.title.substr(0, section.title.find(" ("));
        out += ".SH " + Upper(Roff(title)) + "\n";
        if (title != section.title) {
            // "Options (before or after the command)": the aside as a sentence.
            std::string aside = section.title.substr(title.size() + 2, section.title.size() - title.size() - 3);
            if (!aside.empty() && aside[0] >= 'a' && aside[0] <= 'z')
                aside[0] = static_cast<char>(aside[0] - 'a' + 'A');
            out += Roff(aside) + ".\n";
        }
        int depth = 0;
        for (const Item& item : section.items) {
            if (item.term.empty()) {
                out += ".PP\n" + Roff(item.text) + "\n";
                continue;
            }
            if (item.depth > depth) out += ".RS\n";
            if (item.depth < depth) out += ".RE\n";
            depth = item.depth;
            out += ".TP\n" + Term(item.term) + "\n" + Roff(item.text) + "\n";
        }
        if (depth > 0) out += ".RE\n";
    }
    return out;
}

}  // namespace cli
