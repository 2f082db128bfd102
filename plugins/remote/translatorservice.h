#pragma once

#include "glyphcluster.h"
#include "langfilter.h"
#include "langneighbour.h"
#include "redisstream.h"
#include "service.h"
#include "translation.h"

#include <QByteArray>

#include <utility>
#include <vector>

namespace Norvane {
class GlyphManager;
}
class RedisCommand;

// The translation server's service: glyph chains become "TRANSLATE" requests (one per
// language cluster), texts become a "LOOKUPWORD" request, and the replies become words.
class TranslatorService : public Service<Translation>
{
public:
    using LanguagePair = std::pair<QByteArray, QByteArray>; // source, target

    TranslatorService(Norvane::GlyphManager *manager, const char *host, int port,
                      const char *translateCommand, const char *lookupCommand,
                      std::vector<LanguagePair> pairs);
    ~TranslatorService() override;

    // Mode 0 translates request->glyphs, mode 1 looks up request->text.
    int Execute(Translation *request, int mode) override;
    const Endpoint *GetEndpoint() const override { return &m_endpoint; }

    const std::vector<LanguagePair> &Pairs() const { return m_pairs; }

    int ReadTranslateReply(Translation *request, RedisCommand *command, LangNode *cluster);
    int LookupWord(Translation *request);

    enum { MaxLookupWords = 10, MaxPasses = 20, Seed = 123456789, LinkFlags = 15, Window = 200 };

private:
    int TranslateGlyphs(Translation *request);

    Norvane::GlyphManager *m_manager;
    QByteArray m_host;
    Endpoint m_endpoint;
    const char *m_translateCommand;
    const char *m_lookupCommand;
    std::vector<LanguagePair> m_pairs;
    LangFilter m_filter;
    GlyphCluster m_cluster;
    LangNeighbour m_neighbour;
    RedisStream m_stream;
};
