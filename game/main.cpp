// Vidhouse: the program. Everything it does is in GameApp (game/game_app.h).
#include "game/game_app.h"

int main(int argc, char** argv) { return Vidhouse::Main(argc, argv); }
