// The movie-information service's answer on any bytes.
#include <cstdlib>

#include "net/movieinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const TMovieReply reply = ParseMovieReply(body);
    if (reply.Lines.size() != 3 || reply.Poster.size() > body.size())
        std::abort();
    if (!reply.Known && (!reply.MovieId.isEmpty() || !reply.Poster.isEmpty()))
        std::abort();
    // The id goes into an address: digits only, and it always makes a valid one.
    if (!reply.MovieId.isEmpty() && !TitlePageUrl(QStringLiteral("www.example.com"), reply.MovieId).isValid())
        std::abort();
    return 0;
}
