#pragma once

// Owning handles of libcurl objects, freed with their own clean-up calls.

#include <curl/curl.h>

#include <cstdlib>
#include <memory>

struct TCurlEasyDeleter
{
    void operator()(CURL* iHandle) const { curl_easy_cleanup(iHandle); }
};
struct TCurlUrlDeleter
{
    void operator()(CURLU* iUrl) const { curl_url_cleanup(iUrl); }
};
struct TCurlListDeleter
{
    void operator()(curl_slist* iList) const { curl_slist_free_all(iList); }
};

using TCurlEasy = std::unique_ptr<CURL, TCurlEasyDeleter>;
using TCurlUrl = std::unique_ptr<CURLU, TCurlUrlDeleter>;
using TCurlList = std::unique_ptr<curl_slist, TCurlListDeleter>;

// The authorities a TLS peer's certificate must chain to: the system's, or
// the file SSL_CERT_FILE names, as OpenSSL's own clients read it (libcurl
// has its bundle path built in and would not look at the variable).
inline void SetTrustedAuthorities(CURL* iHandle)
{
    const char* file = std::getenv("SSL_CERT_FILE");
    if (file && *file)
        curl_easy_setopt(iHandle, CURLOPT_CAINFO, file);
}
