// The module's user interface by name: the dialog, its controls, the
// bitmaps and icons, and the string table. The resource script, the
// summary dialog's template and the string tables name their ids through
// this file, and the module, the command line and the tests include it, so
// no number is written twice. Only plain "#define NAME number" lines: the
// resource compiler reads it too.
#ifndef ANNOTIX_UI_RESOURCE_H
#define ANNOTIX_UI_RESOURCE_H

// ---- The "PDF Summary" dialog ----------------------------------------------
#define IDD_SUMMARY 8006

// One radio per layout, in the order the preferences store layouts.
#define IDC_LAYOUT_CONNECTORS_SEPARATE 8000
#define IDC_LAYOUT_CONNECTORS_SINGLE 8001
#define IDC_LAYOUT_COMMENTS_ONLY 8002
#define IDC_LAYOUT_NUMBERS_SEPARATE 8003
#define IDC_LAYOUT_NUMBERS_SINGLE 8004
#define IDC_PAGES_NO_COMMENTS 8006
#define IDC_COMMENT_TYPE 8010
#define IDC_FONT_SIZE 8011
#define IDC_PREVIEW 8012
#define IDC_LINE_COLOR 8014
#define IDC_OPACITY_SLIDER 8015
#define IDC_OPACITY_EDIT 8016
#define IDC_CONNECTOR_GROUP 8018
#define IDC_COLOR_LABEL 8019
#define IDC_OPACITY_LABEL 8020
#define IDC_PERCENT_LABEL 8021
#define IDC_LAYOUT_GROUP 8032
#define IDC_PAGES_GROUP 8033
#define IDC_PAPER_SIZE 22647
#define IDC_ALL_PAGES 22655
#define IDC_VISIBLE_PAGES 22656
#define IDC_FROM_PAGES 22657
#define IDC_SORT 22664
#define IDC_SORT_LABEL 22682
#define IDC_PAPER_LABEL 22683
#define IDC_TYPE_LABEL 22684
#define IDC_FONT_LABEL 22685
#define IDC_TO_LABEL 22689
#define IDC_FIRST_PAGE 22690
#define IDC_LAST_PAGE 22691

// ---- Bitmaps: the layout previews ------------------------------------------
#define IDB_LAYOUT_COMMENTS_ONLY 8010
#define IDB_LAYOUT_CONNECTORS_SEPARATE 8011
#define IDB_LAYOUT_NUMBERS_SEPARATE 8012
#define IDB_LAYOUT_CONNECTORS_SINGLE 8013
#define IDB_LAYOUT_NUMBERS_SINGLE 8014

// ---- PNG icons: one per comment kind, then the measurement markups ---------
#define IDI_KIND_TEXT 8016
#define IDI_KIND_FREE_TEXT 8017
#define IDI_KIND_LINE 8018
#define IDI_KIND_SQUARE 8019
#define IDI_KIND_CIRCLE 8020
#define IDI_KIND_POLYGON 8021
#define IDI_KIND_POLYLINE 8022
#define IDI_KIND_HIGHLIGHT 8023
#define IDI_KIND_UNDERLINE 8024
#define IDI_KIND_SQUIGGLY 8025
#define IDI_KIND_STRIKEOUT 8026
#define IDI_KIND_STAMP 8027
#define IDI_KIND_CARET 8028
#define IDI_KIND_INK 8029
#define IDI_KIND_FILE_ATTACHMENT 8030
#define IDI_COMMENT_SMALL 8031
#define IDI_KIND_PROJECTION 8032
#define IDI_MARKUP_LENGTH 8033
#define IDI_MARKUP_AREA 8034
#define IDI_MARKUP_PERIMETER 8035
#define IDI_MARKUP_RADIUS 8036

// ---- The string table --------------------------------------------------------
// The paper list's rows, in list order (9 is not used).
#define IDS_PAPER_A0 1
#define IDS_PAPER_A1 2
#define IDS_PAPER_A2 3
#define IDS_PAPER_A3 4
#define IDS_PAPER_A4 5
#define IDS_PAPER_A5 6
#define IDS_PAPER_A6 7
#define IDS_PAPER_9X11 8
#define IDS_PAPER_10X11 10
#define IDS_PAPER_10X14 11
#define IDS_PAPER_11X17 12
#define IDS_PAPER_12X11 13
#define IDS_PAPER_15X11 14
#define IDS_PAPER_LETTER 15
#define IDS_PAPER_LEGAL 16
#define IDS_PAPER_SCREEN 17
#define IDS_PAPER_TABLOID 18
#define IDS_PAPER_LEDGER 19
#define IDS_PAPER_STATEMENT 20
#define IDS_PAPER_EXECUTIVE 21
#define IDS_PAPER_FOLIO 22
#define IDS_PAPER_QUARTO 23
#define IDS_PAPER_ANSI_C 24
#define IDS_PAPER_ANSI_D 25
#define IDS_PAPER_ANSI_E 26
#define IDS_PAPER_ANSI_F 27
#define IDS_PAPER_ARCH_A 28
#define IDS_PAPER_ARCH_B 29
#define IDS_PAPER_ARCH_C 30
#define IDS_PAPER_ARCH_D 31
#define IDS_PAPER_ARCH_E 32
#define IDS_PAPER_ARCH_E1 33
#define IDS_PAPER_ARCH_E2 34
#define IDS_PAPER_ARCH_E3 35
#define IDS_PAPER_B5_ISO 36
#define IDS_PAPER_B4_ISO 37
#define IDS_PAPER_B2_ISO 38
#define IDS_PAPER_B1_ISO 39
#define IDS_PAPER_B5_JIS 40
#define IDS_PAPER_B4_JIS 41
#define IDS_PAPER_B3_JIS 42
#define IDS_PAPER_B2_JIS 43
#define IDS_PAPER_B1_JIS 44
#define IDS_PAPER_B0_JIS 45

#define IDS_NO_COMMENTS_IN_RANGE 46
// The sort list's rows, in list order.
#define IDS_SORT_AUTHOR 47
#define IDS_SORT_DATE 48
#define IDS_SORT_PAGE 49
#define IDS_SORT_TYPE 50
// The comment type list's rows: "All", then the kinds in their order.
#define IDS_KIND_ALL 53
#define IDS_KIND_TEXT 54
#define IDS_KIND_FREE_TEXT 55
#define IDS_KIND_LINE 56
#define IDS_KIND_SQUARE 57
#define IDS_KIND_CIRCLE 58
#define IDS_KIND_POLYGON 59
#define IDS_KIND_POLYLINE 60
#define IDS_KIND_HIGHLIGHT 61
#define IDS_KIND_UNDERLINE 62
#define IDS_KIND_SQUIGGLY 63
#define IDS_KIND_STRIKEOUT 64
#define IDS_KIND_STAMP 65
#define IDS_KIND_CARET 66
#define IDS_KIND_INK 67
#define IDS_KIND_FILE_ATTACHMENT 68
// Labels in front of a comment's header fields and the page heading.
#define IDS_LABEL_AUTHOR 71
#define IDS_LABEL_TYPE 72
#define IDS_LABEL_DATE 73
// The font size list's rows, in list order.
#define IDS_FONT_SMALL 74
#define IDS_FONT_MEDIUM 75
#define IDS_FONT_LARGE 76
#define IDS_SUMMARY_TITLE 77
#define IDS_SUMMARY_TITLE_FORMAT 78
#define IDS_LABEL_PAGE 79
#define IDS_PAGE_NO_COMMENTS 80
#define IDS_LABEL_NUMBER 81
#define IDS_LABEL_SUBJECT 82
#define IDS_PROGRESS_TITLE 83
// The host's comment report (the command line's Markdown): its title, page
// headings, the author after a kind, a report without comments, and the
// names of review states.
#define IDS_REPORT_TITLE_FORMAT 84
#define IDS_REPORT_PAGE_FORMAT 85
#define IDS_REPORT_BY_FORMAT 86
#define IDS_REPORT_NO_COMMENTS 87
#define IDS_REPORT_STANDARD_INPUT 88
#define IDS_STATE_ACCEPTED 89
#define IDS_STATE_REJECTED 90
#define IDS_STATE_CANCELLED 91
#define IDS_STATE_COMPLETED 92
#define IDS_STATE_NONE 93
#define IDS_STATE_MARKED 94
#define IDS_STATE_UNMARKED 95
#define IDS_STATE_REVIEW 96

#endif  // ANNOTIX_UI_RESOURCE_H
