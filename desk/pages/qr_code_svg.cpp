#include "pages/qr_code_svg.h"

#include <qrencode.h>

#include <memory>

namespace pralix::desk {
namespace {

struct QrCodeFree {
  void operator()(QRcode* code) const { QRcode_free(code); }
};

// The lowest bit of each of libqrencode's module bytes: dark or light.
bool Dark(const QRcode& code, int x, int y) { return code.data[y * code.width + x] & 1; }

}  // namespace

std::optional<QString> QrCodeSvg(const QByteArray& text) {
  // The library reads up to the first NUL: such a text would lose its end.
  if (text.contains('\0')) return std::nullopt;
  // Case kept; the library picks the smallest version that holds the text.
  const std::unique_ptr<QRcode, QrCodeFree> code(
      QRcode_encodeString(text.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
  if (!code) return std::nullopt;
  const int side = code->width + 2 * kQrQuietZoneModules;
  // Each row's runs of dark modules as one rectangle each.
  QString path;
  for (int y = 0; y < code->width; ++y) {
    for (int x = 0; x < code->width;) {
      if (!Dark(*code, x, y)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < code->width && Dark(*code, x, y)) ++x;
      path += QStringLiteral("M%1 %2h%3v1h-%3z")
                  .arg(start + kQrQuietZoneModules)
                  .arg(y + kQrQuietZoneModules)
                  .arg(x - start);
    }
  }
  return QStringLiteral(
             "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"qr-code\" viewBox=\"0 0 %1 %1\" width=\"%2\" "
             "height=\"%2\" shape-rendering=\"crispEdges\" role=\"img\" aria-label=\"QR\">"
             "<rect width=\"%1\" height=\"%1\" fill=\"#fff\"/><path fill=\"#000\" d=\"%3\"/></svg>")
      .arg(side)
      .arg(side * kQrModulePixels)
      .arg(path);
}

}  // namespace pralix::desk
