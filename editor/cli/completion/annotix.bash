# bash completion for annotix: commands, options and their values.
# A test checks these lists against the program's help and tables.

_annotix_commands='comments commands print-summary summarize csv open settings help'
_annotix_globals='--lang --config-dir --old-ribbon --rtl --password --password-file --plugins -q --quiet -v --verbose --help --version'
_annotix_batch='--output-dir --recursive -r --jobs -j'
_annotix_layouts='connectors-separate connectors-single comments-only numbers-separate numbers-single'
_annotix_kinds='all Text FreeText Line Square Circle Polygon PolyLine Highlight Underline Squiggly StrikeOut Stamp Caret Ink FileAttachment'
_annotix_languages='en de fr es it nl da ja ko zh_CN zh_TW'
_annotix_papers='A0
A1
A2
A3
A4
A5
A6
9X11
10X11
10X14
11X17
12X11
15X11
Letter
Legal
Screen
Tabloid
Ledger
Statement
Executive
Folio
Quarto
ANSI C
ANSI D
ANSI E
ANSI F
ARCH A
ARCH B
ARCH C
ARCH D
ARCH E
ARCH E1
ARCH E2
ARCH E3
B5 (ISO)
B4 (ISO)
B2 (ISO)
B1 (ISO)
B5 (JIS)
B4 (JIS)
B3 (JIS)
B2 (JIS)
B1 (JIS)
B0 (JIS)'
_annotix_columns='Subject
Page Label
Comments
Page
Author
Creation Date
Modification Date
Layer
Label
Capture
Count
Rise/Drop
Slope
Lock
Checkmark
all'

_annotix_options() {
    case $1 in
        comments) echo "--pages --visible-pages --format --sort $_annotix_batch" ;;
        commands) echo "$_annotix_batch" ;;
        print-summary) echo "-o --output $_annotix_batch" ;;
        summarize) echo "-o --output --layout --type --paper --font-size --sort --pages --visible-pages --empty-pages --no-empty-pages --line-color --line-opacity --defaults --gui $_annotix_batch" ;;
        csv) echo "-o --output --columns --type --sort --pages --visible-pages --open --no-open --marked-text --defaults --gui $_annotix_batch" ;;
    esac
}

# Completes from newline-separated words that may hold blanks.
_annotix_lines() {
    local IFS=$'\n' word
    COMPREPLY=()
    for word in $1; do
        [[ ${word,,} == "${2,,}"* ]] && COMPREPLY+=("$(printf '%q' "$word")")
    done
}

_annotix() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local command='' i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --lang|--config-dir|--password|--password-file|--plugins) ((i++)) ;;
            -*) ;;
            *) command=${COMP_WORDS[i]}; break ;;
        esac
    done

    case $prev in
        --lang) COMPREPLY=($(compgen -W "$_annotix_languages" -- "$cur")); return ;;
        --config-dir|--plugins|--output-dir) COMPREPLY=($(compgen -d -- "$cur")); return ;;
        --password-file) COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --password|--line-color|--line-opacity|--visible-pages|--jobs|-j) return ;;
        -o|--output) COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --layout) COMPREPLY=($(compgen -W "$_annotix_layouts" -- "$cur")); return ;;
        --type) COMPREPLY=($(compgen -W "$_annotix_kinds" -- "$cur")); return ;;
        --font-size) COMPREPLY=($(compgen -W 'small medium large' -- "$cur")); return ;;
        --sort) COMPREPLY=($(compgen -W 'author date page type' -- "$cur")); return ;;
        --format) COMPREPLY=($(compgen -W 'json md' -- "$cur")); return ;;
        --pages) COMPREPLY=($(compgen -W 'all visible' -- "$cur")); return ;;
        --paper) _annotix_lines "$_annotix_papers" "$cur"; return ;;
        --columns)
            # A comma-separated list: the names after the last comma.
            local done=${cur%"${cur##*,}"} word
            _annotix_lines "$_annotix_columns" "${cur##*,}"
            for i in "${!COMPREPLY[@]}"; do COMPREPLY[i]=$done${COMPREPLY[i]}; done
            return ;;
    esac

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$_annotix_globals" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$_annotix_commands" -- "$cur"))
        fi
        return
    fi
    case $command in
        help) COMPREPLY=($(compgen -W "$_annotix_commands" -- "$cur")); return ;;
        settings) COMPREPLY=($(compgen -W 'show reset' -- "$cur")); return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_annotix_options "$command") $_annotix_globals" -- "$cur"))
    else
        # PDF files and the folders that may hold them.
        COMPREPLY=($(compgen -o plusdirs -f -X '!*.[pP][dD][fF]' -- "$cur"))
    fi
}

complete -o filenames -F _annotix annotix
