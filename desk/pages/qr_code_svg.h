#pragma once
// A QR code drawn by the desk itself as inline SVG (libqrencode makes the
// modules): the second factor's set-up shows the otpauth URI as one, so a
// phone's camera reads it without the secret leaving the page for another
// site.  Plain shapes with presentation attributes: no style, no script.

#include <QByteArray>
#include <QString>
#include <optional>

namespace pralix::desk {

// The light border a reader needs around the code, in modules.
inline constexpr int kQrQuietZoneModules = 4;
inline constexpr int kQrModulePixels = 4;

// <svg> of the text's QR code (error correction level M, the text's bytes
// as they are), its viewBox the code's width plus the quiet zone on each
// side; nothing when the text is too long for any QR code.
std::optional<QString> QrCodeSvg(const QByteArray& text);

}  // namespace pralix::desk
