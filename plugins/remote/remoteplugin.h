#pragma once

// The remote-services plug-in built into the executable: the remote translator (made one
// second after start-up), the online translators and the account client.

#include "norvane/pluginentry.h"

class GlyphTranslator;
class GlyphLogin;
class LoginToken;

namespace RemotePlugin {
// The remote translator once the loader has run, else null.
GlyphTranslator *Translator();
// The account client once the init function has run, else null.
GlyphLogin *Account();
// The login token the account client keeps and the remote translator sends.
LoginToken *Token();
} // namespace RemotePlugin
