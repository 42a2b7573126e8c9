/* Loads each picture through SDL2_image (whose SVG reader is nanosvg) and saves what it drew,
   so a picture that nanosvg cannot read, or reads differently, shows up before the app runs.
   Build: cc tools/draw/nanosvg_check.c $(pkg-config --cflags --libs SDL2_image) -o /tmp/nanosvg_check
   Run:   /tmp/nanosvg_check OUT_DIR assets/pictures/*.svg   (exit 1 when a picture fails to load) */
#include <SDL.h>
#include <SDL_image.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s OUT_DIR FILE.svg...\n", argv[0]);
    return 2;
  }
  int failed = 0;
  for (int i = 2; i < argc; ++i) {
    SDL_Surface* s = IMG_Load(argv[i]);
    if (s == NULL || s->w == 0 || s->h == 0) {
      fprintf(stderr, "FAIL %s: %s\n", argv[i], IMG_GetError());
      failed = 1;
      continue;
    }
    const char* base = strrchr(argv[i], '/');
    base = base ? base + 1 : argv[i];
    char out[1024];
    snprintf(out, sizeof out, "%s/%.*s.png", argv[1], (int)(strlen(base) - 4), base);
    if (IMG_SavePNG(s, out) != 0) {
      fprintf(stderr, "FAIL saving %s: %s\n", out, IMG_GetError());
      failed = 1;
    }
    SDL_FreeSurface(s);
  }
  return failed;
}
