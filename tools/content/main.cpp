// The content builder: makes every file of the game's data (pictures,
// fonts, sounds, music, levels and Data.arh) below the program folder given
// on the command line, through the program's own writers.
//
//   tarmo_content <program folder> [--previews]
//
// With --previews a PNG of every picture goes to <folder>/previews.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/trig_tables.h"
#include "tools/content/content.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tarmo_content <program folder> [--previews]\n");
    return 2;
  }
  const bool previews = argc > 2 && std::strcmp(argv[2], "--previews") == 0;
  BuildTrigTables();
  content::output out(argv[1], previews);
  for (const content::font_spec &spec : content::FontSpecs())
    content::MakeFont(out, spec);
  content::MakeInterface(out);
  content::MakeSounds(out);
  content::MakeLevels(out);
  out.Flush();
  // What was written must load.
  content::PreviewLevel(out, "level1.lev", previews ? "level1_start" : nullptr, -406, 49);
  content::PreviewLevel(out, "level2.lev", previews ? "level2_start" : nullptr, 84, 361);
  if (out.Failures) {
    std::fprintf(stderr, "tarmo_content: %d part(s) failed\n", out.Failures);
    return 1;
  }
  return 0;
}
