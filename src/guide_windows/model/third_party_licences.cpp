#include "guide_windows/model/third_party_licences.h"

namespace ThirdPartyLicences {

namespace {

ThirdPartyComponent component(const char* name, QStringList libraries, const char* licence, const char* text,
                              const char* website) {
  return {QString::fromUtf8(name), std::move(libraries), QString::fromUtf8(licence), QString::fromUtf8(text),
          QUrl(QString::fromUtf8(website))};
}

}  // namespace

const QList<ThirdPartyComponent>& components() {
  static const QList<ThirdPartyComponent> list{
      component("7-Zip (command-line version)", {}, "LGPL-2.1-or-later",
                "Quillora runs 7-Zip as a separate program for archives. 7-Zip is licensed under the GNU Lesser "
                "General Public License (LGPL), with the unRAR restriction for its RAR code.",
                "https://www.7-zip.org/"),
      component("libwebp (WebP image format)", {"libwebp", "libsharpyuv"}, "BSD-3-Clause",
                "WebP images are encoded and decoded with libwebp, licensed under the BSD License.",
                "https://developers.google.com/speed/webp"),
      component("libyuv", {"libyuv"}, "BSD-3-Clause",
                "Screen recordings convert their pictures for the encoder with libyuv, licensed under the BSD License.",
                "https://chromium.googlesource.com/libyuv/libyuv/"),
      component("Qt 6 and Qt WebEngine", {"libQt6*"}, "LGPL-3.0-only",
                "The interface, networking, multimedia and the embedded web engine are built with Qt, used under the "
                "GNU Lesser General Public License version 3. Qt WebEngine includes Chromium, whose parts are under "
                "BSD-style and other open-source licences.",
                "https://www.qt.io/licensing/open-source-lgpl-obligations"),
      component("FFmpeg", {"libavcodec", "libavformat", "libavutil", "libavfilter", "libavdevice", "libswresample",
                           "libswscale", "libpostproc"},
                "LGPL-2.1-or-later",
                "Recordings are encoded and converted with the FFmpeg libraries, licensed under the GNU Lesser "
                "General Public License version 2.1 or later (some parts as built by the distribution are under the "
                "GNU General Public License version 2 or later).",
                "https://ffmpeg.org/legal.html"),
      // The encoders every recording goes through, which the FFmpeg libraries load.
      component("x264 (H.264 encoder)", {"libx264"}, "GPL-2.0-or-later",
                "H.264 recordings are encoded with x264 through the FFmpeg libraries. x264 is licensed under the GNU "
                "General Public License version 2 or later.",
                "https://www.videolan.org/developers/x264.html"),
      component("x265 (HEVC encoder)", {"libx265"}, "GPL-2.0-or-later",
                "HEVC recordings are encoded with x265 through the FFmpeg libraries. x265 is licensed under the GNU "
                "General Public License version 2 or later.",
                "https://www.x265.org/"),
      component("libheif", {"libheif"}, "LGPL-3.0-or-later",
                "HEIC images are read and written with libheif, licensed under the GNU Lesser General Public License "
                "version 3 or later.",
                "https://github.com/strukturag/libheif"),
      component("libjpeg-turbo (TurboJPEG)", {"libturbojpeg", "libjpeg"}, "BSD-3-Clause AND IJG AND Zlib",
                "JPEG images are handled with libjpeg-turbo, under the BSD-3-Clause, IJG and zlib licences.",
                "https://libjpeg-turbo.org/"),
      component("libdeflate", {"libdeflate"}, "MIT",
                "Fast compression uses libdeflate, licensed under the MIT License.",
                "https://github.com/ebiggers/libdeflate"),
      component("libpng", {"libpng"}, "libpng-2.0",
                "Deep and large PNG pictures are read with libpng, under the PNG Reference Library License version 2.",
                "http://www.libpng.org/pub/png/libpng.html"),
      component("zlib", {"libz"}, "Zlib", "Compression uses zlib, under the zlib licence.", "https://zlib.net/"),
      component("Poppler", {"libpoppler"}, "GPL-2.0-or-later",
                "PDF documents are shown with Poppler and its Qt 6 interface, licensed under the GNU General Public "
                "License version 2 or 3.",
                "https://poppler.freedesktop.org/"),
      component("eSpeak NG", {"libespeak-ng"}, "GPL-3.0-or-later",
                "Text to Speech speaks with eSpeak NG, licensed under the GNU General Public License version 3 or "
                "later.",
                "https://github.com/espeak-ng/espeak-ng"),
      component("PipeWire client library", {"libpipewire"}, "MIT",
                "On Wayland desktops the screen is read from the PipeWire streams the desktop shares, through the "
                "PipeWire client library, licensed under the MIT License.",
                "https://pipewire.org/"),
      component("PulseAudio client library", {"libpulse"}, "LGPL-2.1-or-later",
                "Sound is recorded through the PulseAudio client library, licensed under the GNU Lesser General "
                "Public License version 2.1 or later.",
                "https://www.freedesktop.org/wiki/Software/PulseAudio/"),
      component("OpenSSL", {"libcrypto", "libssl"}, "Apache-2.0",
                "Secure connections and the checksums of update downloads use OpenSSL, licensed under the Apache "
                "License 2.0.",
                "https://www.openssl.org/source/license.html"),
      component("QtKeychain", {"libqt6keychain"}, "BSD-3-Clause",
                "Sign-in tokens are kept in the desktop's keyring through QtKeychain, licensed under the BSD "
                "License.",
                "https://github.com/frankosterfeld/qtkeychain"),
      component("systemd libraries (libsystemd, libudev)", {"libsystemd", "libudev"}, "LGPL-2.1-or-later",
                "Device and session services use the systemd libraries, licensed under the GNU Lesser General Public "
                "License version 2.1 or later.",
                "https://systemd.io/"),
      component("XCB and xkbcommon", {"libxcb", "libxkbcommon", "libX11", "libXext", "libXfixes", "libXrandr"}, "MIT",
                "The X11 connection, screen capture and global hot keys use the XCB libraries and xkbcommon, licensed "
                "under the MIT License.",
                "https://xcb.freedesktop.org/"),
      component("GLib", {"libglib-2.0"}, "LGPL-2.1-or-later",
                "The event loop that notices when the display goes away runs on GLib, licensed under the GNU Lesser "
                "General Public License version 2.1 or later.",
                "https://gitlab.gnome.org/GNOME/glib"),
      component("GNU C Library", {"libc", "libm", "ld-linux", "libpthread", "libdl", "librt"}, "LGPL-2.1-or-later",
                "Quillora runs on the GNU C Library, licensed under the GNU Lesser General Public License version 2.1 "
                "or later.",
                "https://www.gnu.org/software/libc/"),
      component("GCC runtime libraries (libstdc++, libgcc)", {"libstdc++", "libgcc_s"},
                "GPL-3.0-or-later WITH GCC-exception-3.1",
                "The C++ runtime is licensed under the GNU General Public License version 3 or later with the GCC "
                "Runtime Library Exception.",
                "https://gcc.gnu.org/onlinedocs/libstdc++/manual/license.html"),
  };
  return list;
}

const ThirdPartyComponent* componentOfLibrary(const QString& soname) {
  // "libavcodec.so.59" -> "libavcodec"; "ld-linux-x86-64.so.2" -> "ld-linux-x86-64".
  const QString name = soname.section(QStringLiteral(".so"), 0, 0);
  for (const ThirdPartyComponent& entry : components())
    for (const QString& library : entry.libraries)
      if (library.endsWith(QLatin1Char('*')) ? name.startsWith(library.chopped(1))
                                             : name == library || (name.startsWith(library) && !name.at(library.size()).isLetter()))
        return &entry;
  return nullptr;
}

}  // namespace ThirdPartyLicences
