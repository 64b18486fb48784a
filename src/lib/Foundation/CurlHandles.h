#pragma once

// Owning handles of libcurl objects, freed with their own clean-up calls.

#include <curl/curl.h>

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
