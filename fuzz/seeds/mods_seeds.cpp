// Writes seed files for fuzz_mods with the test writers: list file texts, ZIP images of
// resource files (pictures of every kind the merge judges) and DOS names, and pack manifests.
// Each seed starts with the byte that chooses its reader. Run by fuzz/seeds/make-corpus; not
// part of the build.
#include <string>
#include <vector>

#include "fuzz/seeds/seed_file.h"
#include "support/macrsc_writer.h"
#include "support/zip_writer.h"

namespace {

std::vector<uint8_t> text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string out = argv[1];
  const std::string digest(64, 'a');
  write_seed(out + "/list_crlf.bin", 0,
        text("# comment\r\nversion=1\r\nselected=1\r\nmod=GameData\\Mod-x.zip\r\nfile=" + digest +
             " qordata0.rsc\r\nmod=C:\\Mods\\Pack\r\nfile=" + std::string(64, '0') + " manifest.json\r\n"));
  write_seed(out + "/list_bom_lf.bin", 0,
        text("\xEF\xBB\xBFversion=1\nselected=0\nmod=a\nfile=" + digest + " Art\\X.PNG\nfile=bad\nmod=\n"));

  const auto wide = macrsc_writer_build({macrsc_writer_res("QrPc", 200, "1472x400"),
                                         macrsc_writer_res("QrPc", 137, "640x480"),
                                         macrsc_writer_res("QrPc", 5, "bad"), macrsc_writer_res("TEXT", 1, "a"),
                                         macrsc_writer_res("TEXT", 1, "b", "named")})
                        .bytes;
  const auto small = macrsc_writer_build({macrsc_writer_res("QrPc", 200, "10x10")}).bytes;
  write_seed(out + "/zip_resources.bin", 1,
        zip_writer_build({zip_writer_stored("mod/", {}), zip_writer_stored("mod/qordata2.rsc", wide),
                          zip_writer_deflated("mod/more/QORDATA2.RSC", small),
                          zip_writer_stored("mod/qordata0.rsc", small), zip_writer_stored("mod/readme.txt", text("hi"))})
            .bytes);
  write_seed(out + "/zip_not_resources.bin", 1,
        zip_writer_build({zip_writer_stored("qordata1.rsc", text("not a resource file"))}).bytes);
  write_seed(out + "/manifest.bin", 2,
        text("{\"format\":\"qor64-modern-pack\",\"files\":[\"a.png\",\"../up.png\",\"b\\\\c.png\",\"/abs\",\"c:x\"],"
             "\"sheet\":\"s.png\",\"screens\":[{\"file\":\"./x.png\",\"tint\":\"t/./u.png\",\"atlas\":\"ok/at.png\"}]}"));
  return 0;
}
