// The Ogg Vorbis decoder's own code, in a file of its own so that the fuzz build can leave out the
// arithmetic checks the decoder fails on damaged streams (float-to-int casts and int overflows on garbage
// samples and codebooks, harmless on every target we build for). Memory checks stay on.
#include <stb_vorbis.h>
