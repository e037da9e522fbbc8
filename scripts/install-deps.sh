#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Valtor need.
# Quick when everything is present: apt-get runs only for missing packages.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build clang-format pkg-config
    # Qt 6
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-svg-dev libgl-dev
    qt6-qpa-plugins libqt6svg6
    # the land agency's OMI page in an embedded browser
    qt6-webengine-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev googletest libbenchmark-dev libpugixml-dev libsqlite3-dev clang libclang-rt-14-dev
    # screenshots of the program under a virtual display
    xvfb xauth
    # Italian texts of the Qt dialogs; the keyboard state of the status bar
    qt6-translations-l10n libx11-dev
    # libraries
    libzip-dev libqpdf-dev libexif-dev libxlsxwriter-dev libdxflib-dev libtiff-dev
    # the fingerprint of an open document file (whether another writer changed it)
    libxxhash-dev
    # reading PDF page text (survey imports, tests); rendering pages to look at them; checking written PDFs
    libpoppler-qt6-dev poppler-utils qpdf
    # DOC and XLS files are converted by LibreOffice run headless
    libreoffice-writer-nogui libreoffice-calc-nogui
    # reading written workbooks back and writing drawings in the tests
    python3-openpyxl python3-ezdxf
    # a private session bus for the studio companion tests
    dbus-daemon
    # test certificate authorities for the HTTPS tests on the loopback
    openssl
    # spell checking with the Italian dictionary
    libhunspell-dev hunspell-it
    # scanning pages through SANE; its test backend serves the tests
    libsane-dev libsane1
    # fonts metric-compatible with the usual office fonts
    fonts-liberation2 fonts-crosextra-carlito
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

echo "Installazione dei pacchetti mancanti: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
