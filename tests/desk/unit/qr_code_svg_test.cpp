// The QR code the set-up page draws: read back from its SVG, module by
// module, it is the code libqrencode makes of the same text, with the
// quiet zone around it; a text no QR code holds gets none.

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <qrencode.h>

#include <set>
#include <utility>

#include "auth/totp.h"
#include "pages/qr_code_svg.h"

namespace pralix::desk {
namespace {

struct DrawnCode {
  int side = 0;  // the viewBox's width and height, in modules
  std::set<std::pair<int, int>> dark;
};

// The SVG as a reader of it sees it: the viewBox and the dark modules its
// path covers (each run "Mx yhNv1h-Nz").
DrawnCode ReadSvg(const QString& svg) {
  DrawnCode drawn;
  QXmlStreamReader xml(svg);
  while (xml.readNextStartElement()) {
    if (xml.name() == QLatin1String("svg")) {
      const QStringList box = xml.attributes().value("viewBox").toString().split(' ');
      EXPECT_EQ(box.size(), 4);
      EXPECT_EQ(box.value(2), box.value(3));
      drawn.side = box.value(2).toInt();
      continue;  // into its children
    }
    if (xml.name() == QLatin1String("path")) {
      EXPECT_EQ(xml.attributes().value("fill"), QLatin1String("#000"));
      const QString d = xml.attributes().value("d").toString();
      static const QRegularExpression run(QStringLiteral("M(\\d+) (\\d+)h(\\d+)v1h-(\\d+)z"));
      qsizetype covered = 0;
      for (const QRegularExpressionMatch& m : run.globalMatch(d)) {
        EXPECT_EQ(m.captured(3), m.captured(4));
        for (int i = 0; i < m.captured(3).toInt(); ++i) drawn.dark.insert({m.captured(1).toInt() + i, m.captured(2).toInt()});
        covered += m.capturedLength();
      }
      EXPECT_EQ(covered, d.size()) << "the path holds only runs";
    }
    xml.skipCurrentElement();
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return drawn;
}

TEST(QrCodeSvg, TheModulesAreLibqrencodesWithAQuietZone) {
  const QByteArray texts[] = {
      TotpUri(QStringLiteral("ana"), "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ").toUtf8(),
      TotpUri(QString::fromUtf8("jovana.\u0107iri\u0107@servis-kragujevac-1234567890"),
              "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ")
          .toUtf8(),
      "x",
  };
  for (const QByteArray& text : texts) {
    const std::optional<QString> svg = QrCodeSvg(text);
    ASSERT_TRUE(svg) << text.constData();
    QRcode* code = QRcode_encodeString(text.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    ASSERT_NE(code, nullptr);
    const DrawnCode drawn = ReadSvg(*svg);
    EXPECT_EQ(drawn.side, code->width + 2 * kQrQuietZoneModules) << text.constData();
    std::set<std::pair<int, int>> expected;
    for (int y = 0; y < code->width; ++y)
      for (int x = 0; x < code->width; ++x)
        if (code->data[y * code->width + x] & 1) expected.insert({x + kQrQuietZoneModules, y + kQrQuietZoneModules});
    EXPECT_EQ(drawn.dark, expected) << text.constData();
    QRcode_free(code);
  }
}

TEST(QrCodeSvg, NoCodeForWhatNoCodeHolds) {
  EXPECT_EQ(QrCodeSvg(QByteArray(3000, 'a')), std::nullopt) << "over a version 40 code's bytes at level M";
  EXPECT_EQ(QrCodeSvg(QByteArray("otpauth://\0tail", 15)), std::nullopt) << "a NUL would cut the text short";
}

}  // namespace
}  // namespace pralix::desk
