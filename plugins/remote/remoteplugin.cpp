#include "remoteplugin.h"
#include "bingtranslator.h"
#include "glyphloader.h"
#include "glyphlogin.h"
#include "glyphtranslator.h"
#include "googletranslator.h"
#include "logintoken.h"
#include "remoteendpoints.h"

#include "maker.h"
#include "norvane/glyphmanager.h"

#include <QTimer>

#include <memory>

namespace {

struct PluginState
{
    Norvane::GlyphManager *manager = nullptr;
    GlyphTranslator *translator = nullptr;
    bool registered = false; // the translator has joined the manager
    GlyphLoader *loader = nullptr;
    GlyphLogin *account = nullptr;
    BingTranslator *bing = nullptr;
    GoogleTranslator *google = nullptr;
    // The online translators and the account client are made by the init function; the
    // account client writes its login token here.
    LoginToken token;
};

PluginState &state()
{
    static PluginState s;
    return s;
}

const PluginInfo pluginInfo
    = {"Remote Translator", "2.0.0", QUILLORA_MAKER_AUTHOR,
       "Enables the user to send a list of symbols to a remote server in order to try to "
       "translate them"};

} // namespace

GlyphTranslator *RemotePlugin::Translator()
{
    return state().translator;
}

GlyphLogin *RemotePlugin::Account()
{
    return state().account;
}

LoginToken *RemotePlugin::Token()
{
    return &state().token;
}

void GlyphLoader::LoadGlyphTranslator()
{
    PluginState &s = state();
    if (!s.manager || s.translator)
        return;
    s.translator = new GlyphTranslator(s.manager, &s.token);
    // The server may take seconds to answer: it is asked on a thread of its own, and the
    // translator joins the manager on this thread once the first answer is in, so
    // registration sees its languages. A failed or empty answer is retried in the background;
    // the languages a later answer brings join the manager here too.
    s.translator->ConnectInBackground([this](bool) {
        QMetaObject::invokeMethod(this, "RegisterTranslator", Qt::QueuedConnection);
    });
}

void GlyphLoader::RegisterTranslator()
{
    PluginState &s = state();
    if (!s.manager || !s.translator)
        return;
    if (!s.registered) {
        s.registered = true;
        s.manager->RegisterTranslator(s.translator);
        return;
    }
    // Registered before the server gave languages: make them the way registration does.
    for (const bool targets : {false, true}) {
        int count = 0;
        std::unique_ptr<const char *[]> names(targets ? s.translator->GetTargetLanguages(&count)
                                                      : s.translator->GetSourceLanguages(&count));
        for (int i = 0; names && i < count; ++i)
            s.manager->GetLanguage(names[i]);
    }
}

int Remote_GlyphPluginEntry(Norvane::GlyphManager *manager)
{
    if (!manager)
        return 0x50000;
    state().manager = manager;
    return 0;
}

int Remote_GlyphPluginInit(Norvane::GlyphManager *manager)
{
    if (!manager)
        return 0x50000;
    PluginState &s = state();
    if (!s.loader)
        s.loader = new GlyphLoader;
    QTimer::singleShot(1000, s.loader, &GlyphLoader::LoadGlyphTranslator);
    // The online translators first, Microsoft's before Google's: a language that has no
    // code yet takes the first registered translator's.
    if (!s.bing) {
        s.bing = new BingTranslator(manager);
        manager->RegisterTranslator(s.bing);
    }
    if (!s.google) {
        s.google = new GoogleTranslator(manager);
        manager->RegisterTranslator(s.google);
    }
    if (!s.account) {
        const AccountAddress address = AccountServerAddress();
        s.account = new GlyphLogin(address.url, address.port, &s.token);
        manager->RegisterAccount(s.account);
    }
    manager->RegisterPluginInfo(&pluginInfo);
    return 0;
}

int Remote_GlyphPluginDestroy(Norvane::GlyphManager *manager)
{
    PluginState &s = state();
    // The translator first: it waits for its search, which may still post to the loader.
    delete s.translator;
    s.translator = nullptr;
    delete s.bing;
    s.bing = nullptr;
    delete s.google;
    s.google = nullptr;
    s.registered = false;
    delete s.account;
    s.account = nullptr;
    delete s.loader; // a pending start-up timer or registration dies with it
    s.loader = nullptr;
    s.token.Clear();
    return 0;
}
