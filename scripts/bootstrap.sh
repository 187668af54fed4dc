#!/usr/bin/env bash
# Installs the build tools and libraries this project needs, when they are missing.
# Safe to run repeatedly: it only calls apt-get when a package is absent.
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
          nlohmann-json3-dev binutils libfreetype-dev libfontconfig-dev libpng-dev
          fonts-dejavu-core fonts-liberation2 libncurses-dev tmux # faces: pictures, fontfit.sh
          libsdl2-dev xvfb xdotool imagemagick # the desktop user; its tests under Xvfb
          libyaml-cpp-dev # the site files
          ansible-core # the site file's example playbook is tested with it
          clang libclang-rt-dev # clang and its libFuzzer runtime: scripts/fuzz.sh
          dpkg-dev file man-db groff-base) # the package (CPack, dpkg-shlibdeps), man pages
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "bootstrap: installing ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
