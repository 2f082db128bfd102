#!/bin/sh
# Copies the application fonts and makes the web server certificate of the application
# resource tree. Run by hand; the build only compiles the committed files.
# Needs fonts-open-sans, fonts-comic-neue and openssl.
set -e
here=$(dirname "$0")
out=${1:-$here/../application}
mkdir -p "$out/scripts" "$out/server/secure"
cp /usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf "$out/scripts/OpenSans-Regular.ttf"
# Our handwriting face: an open-licence font, registered at start-up under the
# family name the style sheets ask for.
cp /usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf "$out/scripts/ShadowsIntoLight.ttf"
# The maker's web server certificate (public part only; the key is thrown away).
key=$(mktemp)
openssl req -x509 -newkey rsa:2048 -sha256 -days 3650 -nodes -keyout "$key" \
    -subj "/O=Vostrand LLC/CN=www.vostrand.example" \
    -addext "subjectAltName=DNS:www.vostrand.example,DNS:vostrand.example" \
    -out "$out/server/secure/vostrand.example" 2>/dev/null
rm -f "$key"
