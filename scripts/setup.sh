#!/usr/bin/env bash
# Installs every Debian package that building, testing and the demo need.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libgtest-dev googletest
  libqpdf-dev qpdf libpoppler-private-dev
  zlib1g-dev libpng-dev libexpat1-dev libjemalloc-dev
  libclang-rt-16-dev
  clang-format-14  # the one style of the sources (scripts/format.sh)
  libfreetype-dev libharfbuzz-dev libfontconfig-dev libfribidi-dev
  fonts-liberation fonts-noto-cjk fonts-dejavu-core
  # Scripts comments are written in beyond those, each in a small package:
  # Thai, Devanagari, and emoji (and other symbols) as outlines.
  fonts-tlwg-garuda-ttf fonts-lohit-deva fonts-symbola
  poppler-utils mupdf-tools cmark groff-base zsh
  python3 locales
  libgtk-3-dev adwaita-icon-theme
  xvfb libx11-dev libxtst-dev
  file dpkg-dev  # the Debian package: CPack's generator and dpkg-shlibdeps
)

# A locale that writes numbers with a decimal comma, for the tests that
# check numbers never follow the process's locale.
locale=de_DE.UTF-8

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
has_locale() { locale -a 2>/dev/null | grep -qix "${locale/UTF-8/utf8}"; }
[ ${#missing[@]} -eq 0 ] && has_locale && exit 0

if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  "${as_root[@]}" apt-get update -q
  "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if ! has_locale; then
  # Enabled in locale.gen so that a later locale-gen keeps it; the others stay.
  "${as_root[@]}" sed -i "s/^# *\(${locale} UTF-8\)\$/\1/" /etc/locale.gen
  grep -qx "${locale} UTF-8" /etc/locale.gen || echo "${locale} UTF-8" | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
  "${as_root[@]}" locale-gen --keep-existing >/dev/null
fi
