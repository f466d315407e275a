#include "engine/core/Log.h"
int main() { ah::Log::info("afterhours"); return 0; }
