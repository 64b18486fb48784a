#include "scripting/ScriptPackage.h"

#include "Foundation/Exceptions.h"
#include "Foundation/TextTools.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/x509.h>

#include <memory>
#include <mutex>

namespace {

// The built-in package certificate and key (see the header: obfuscation only).
const char cDefaultKeyMaterial[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIDJzCCAg+gAwIBAgIUdjlmKxaMBlmyghrZAmnof+ElFOQwDQYJKoZIhvcNAQEL\n"
    "BQAwIjEgMB4GA1UEAwwXS2VzdHJvdmEgc2NyaXB0IHBhY2thZ2UwIBcNMjcwMTAx\n"
    "MTYwMjUzWhgPMjEyNjEyMDgxNjAyNTNaMCIxIDAeBgNVBAMMF0tlc3Ryb3ZhIHNj\n"
    "cmlwdCBwYWNrYWdlMIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAsvtr\n"
    "/Yk7Vl1xbzukYugbCPyzsxyoDEEbe7OxdzAJQ3kdlZ5n3lR6rIJ/vYn05AWLWcp2\n"
    "k/D3KZTvLlIpv2WyTirnWSeiL0yjFGAyyI/Q6CqsHt7FMRsS1KRzTCLH0LNmacJw\n"
    "i42tQAOkxJxAaXrahUv2kLSAlKBU5NW0ehvuLyc5i0+VJlAF1SsZplXLFeOFSUy+\n"
    "N5YV/vEZPkZb6tg0OdMUZ1MBGlTL2ZRyUgenWHoqEq/1h7NefNBMoZ6eMcFYsspB\n"
    "e9kyfD42jZD42cELKYtA+gbtedQ260USwJXiBEMI7NPcaWv2+7gQzJOrfSVCi/Sp\n"
    "kiKXY57eMykDmF3JMwIDAQABo1MwUTAdBgNVHQ4EFgQUmrYxvUwl1v/fbg0L6X4b\n"
    "fMiwQ/UwHwYDVR0jBBgwFoAUmrYxvUwl1v/fbg0L6X4bfMiwQ/UwDwYDVR0TAQH/\n"
    "BAUwAwEB/zANBgkqhkiG9w0BAQsFAAOCAQEAG9PKFZkD3rIu1m81maahznz5j5xM\n"
    "lokyabl8inYMVEAXuEn+4KbA87kTxyXYVEYgJTCaS6EPmIAXusBG2mJ4hZQdDYii\n"
    "iWYsfIVkqf/lG/mS+XC697FxCBkDr9w9oF6PG5DlJq3bN5PQCprfQSe2rekLZeH0\n"
    "cFAKDOZvPeaYoS9S6Zw55PHZUPXxm7ZaIFHJl/LIrjsoqzxLpJhoKBeZlY/wgrV6\n"
    "fr1hveKxoTHTFzpU4LYFpdThwNrCMQvN4ij51+eGqce6wvShI+ijOmxgu2nm5UHX\n"
    "tG/ofCiJq8yT6WxImda3lmY5Co4W+fDUz0KAofzCzjulqTv9j9FHjQ2SAA==\n"
    "-----END CERTIFICATE-----\n"
    "-----BEGIN PRIVATE KEY-----\n"
    "MIIEvwIBADANBgkqhkiG9w0BAQEFAASCBKkwggSlAgEAAoIBAQCy+2v9iTtWXXFv\n"
    "O6Ri6BsI/LOzHKgMQRt7s7F3MAlDeR2VnmfeVHqsgn+9ifTkBYtZynaT8PcplO8u\n"
    "Uim/ZbJOKudZJ6IvTKMUYDLIj9DoKqwe3sUxGxLUpHNMIsfQs2ZpwnCLja1AA6TE\n"
    "nEBpetqFS/aQtICUoFTk1bR6G+4vJzmLT5UmUAXVKxmmVcsV44VJTL43lhX+8Rk+\n"
    "Rlvq2DQ50xRnUwEaVMvZlHJSB6dYeioSr/WHs1580Eyhnp4xwViyykF72TJ8PjaN\n"
    "kPjZwQspi0D6Bu151DbrRRLAleIEQwjs09xpa/b7uBDMk6t9JUKL9KmSIpdjnt4z\n"
    "KQOYXckzAgMBAAECggEAKuB4WmCJyoLQLemH0/nuoBSJqBrxVx4xy0yc8wSa84MM\n"
    "R0+Pan+qc7E/kNR/yjBZ1cTe60oKq/d15Q7h2WwvbvJwQbdw7wvY9YSmJc3uKfAv\n"
    "E6Yib0UhGbfbtx2N6L1Rh3yBIa1rF67HxiH4fExmFRDBnKDhPLm8HKXlems+gCTp\n"
    "9XwIFhdwz0d9JbLa/eLmTcqxjegNZCQUARJuIR5IUwFvpuof7JNuN65D2BYCq0rV\n"
    "rofgzSCYwiSrpVOCSC08dQqncz1v/42NUWryhyCig7UAkLUmsctRd4xTZkQcUj/q\n"
    "M0nqkKK6Uc4N9Eg7SiW9ujyzS/CGPzC0KP6VbMXzgQKBgQD0tgTBWoFgqKJE8Gra\n"
    "NHz3MIzhzNREWHXFQGzaiSNuPeQmqJhmPb0YEPEgXIZeHXTGbPrehLxV35fEAhpX\n"
    "/5OfJ2zC03MQtbZLh8jN1+TNN2VpnjiP5iAFFSvOo1c/XvTJaz2xts1dtUwo3VQv\n"
    "98ou8fuE+0bvI5vXcuOJkwpmIwKBgQC7PSjzdbh8wbHIsLMqAPAKufbaxtNgGBN9\n"
    "pnn3gfwajqf8766wJULuoRrhrAik2PdqaIC6DXFtJKpiPU4D3pIXsG0j5t44QuLC\n"
    "Z87Bo25hOdXwT6WLtO9Mdzw+Iv4Fvv/oclKQy5QuGulmGlMfIF+1nZYLVmuy84W+\n"
    "ZCHCn9lZsQKBgQCE4DkgzIYn+Cl0iZ9bsNiSWLiG+3PfULFSVDNHTuQAPnceTrnB\n"
    "+pAs+zYTPmpvvErmW9K09RpW/rwn4IRxeAOujffOqoZ2clT0Glz8+NfyXrwgZ5uK\n"
    "94g3elF5ONRtQqBkpmivkPVehs09+0B1c3VDnH3YraDMxWcfy/CliURCRQKBgQC4\n"
    "kJQCUIM3btLpicxB1kTHvgHoK98GNRVZYTWO1XGFWCOdP0IJ3eD5SpMt6p9mp3xT\n"
    "RonFXCT3uhG93sI9LDMD6OPcZOGdwci2aw8ybwAKFLGfPVNowES2Mj6O3X1aeqjV\n"
    "H4PluNbrD5oMDFztLMNLSfgyWtC0yDmIsDlbGKhuMQKBgQDT4NWkNymdDtw1G0NB\n"
    "wBafVfthEUUQbY0OSa3J9AosUMdZflCJirpSEBFRmcto6GoFretsod+HHvESkke2\n"
    "CpkIdOz0wU9XfHJs8xSEbKA6XGBT6cHWQMH96jVJ7o1fxmaWE4QjT1YMaUoZBaLz\n"
    "nIcjd0gXAMWSkjcSPckwSWythA==\n"
    "-----END PRIVATE KEY-----\n";

std::mutex gLock;
QByteArray gKeyMaterial;

template <class T, void (*Free)(T*)>
struct TFree
{
    void operator()(T* p) const { Free(p); }
};
using TBio = std::unique_ptr<BIO, TFree<BIO, BIO_free_all>>;
using TX509 = std::unique_ptr<X509, TFree<X509, X509_free>>;
using TKey = std::unique_ptr<EVP_PKEY, TFree<EVP_PKEY, EVP_PKEY_free>>;
using TCms = std::unique_ptr<CMS_ContentInfo, TFree<CMS_ContentInfo, CMS_ContentInfo_free>>;

BIO* MemoryBio(const QByteArray& iBytes)
{
    return BIO_new_mem_buf(iBytes.constData(), int(iBytes.size()));
}

[[noreturn]] void Fail(const char* iWhat)
{
    ERR_clear_error();
    throw EMessage(QStringLiteral("The script package cannot be opened: %1").arg(QLatin1String(iWhat)));
}

}  // namespace

QByteArray ScriptPackageKeyMaterial()
{
    const std::lock_guard lock(gLock);
    return gKeyMaterial.isEmpty() ? QByteArray(cDefaultKeyMaterial) : gKeyMaterial;
}

void SetScriptPackageKeyMaterial(const QByteArray& iPem)
{
    const std::lock_guard lock(gLock);
    gKeyMaterial = iPem;
}

QByteArray ScriptPackageCertificate()
{
    const QByteArray pem = ScriptPackageKeyMaterial();
    const qsizetype begin = pem.indexOf("-----BEGIN CERTIFICATE-----");
    const QByteArray endMark("-----END CERTIFICATE-----");
    const qsizetype end = pem.indexOf(endMark, begin);
    return begin < 0 || end < 0 ? QByteArray() : pem.mid(begin, end + endMark.size() - begin) + '\n';
}

QString OpenScriptPackage(const QByteArray& iPackage)
{
    if (iPackage.size() > cMaxScriptPackageSize)
        Fail("too large");
    const QByteArray keyMaterial = ScriptPackageKeyMaterial();
    TBio keyBio(MemoryBio(keyMaterial));
    TKey key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    TBio certBio(MemoryBio(keyMaterial));
    TX509 cert(PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr));
    if (!key || !cert)
        Fail("no key material");
    TCms cms;
    {
        TBio in(MemoryBio(iPackage));
        cms.reset(d2i_CMS_bio(in.get(), nullptr));
    }
    if (!cms) {
        ERR_clear_error();
        TBio in(MemoryBio(iPackage));
        cms.reset(PEM_read_bio_CMS(in.get(), nullptr, nullptr, nullptr));
    }
    if (!cms) {
        ERR_clear_error();
        TBio in(MemoryBio(iPackage));
        cms.reset(SMIME_read_CMS(in.get(), nullptr));
    }
    if (!cms)
        Fail("not a CMS message");
    if (OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_enveloped)
        Fail("not an enveloped message");
    TBio out(BIO_new(BIO_s_mem()));
    if (!CMS_decrypt(cms.get(), key.get(), cert.get(), nullptr, out.get(), CMS_BINARY))
        Fail("not for this program's key");
    char* data = nullptr;
    const long size = BIO_get_mem_data(out.get(), &data);
    if (size < 0 || size > cMaxScriptPackageSize)
        Fail("too large");
    return AnsiBytesToString(QByteArray(data, qsizetype(size)));
}
