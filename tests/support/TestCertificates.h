/*
 * Creates a self-signed authority in memory and uses it to sign server certificates, writing both
 * to PEM files for TLS code to load. An issued certificate takes its issuer name and its signature
 * from the authority, which the constructor therefore completes first. Both kinds pass through the
 * same steps: fresh key, bare certificate, issuer name, extensions, signature, file. The signature
 * covers the steps before it, so a field changed afterwards would make the certificate fail
 * verification.
 */
#pragma once

// A throwaway certificate authority for tests of the https paths: it signs server certificates for
// any host name or address and validity window, written as PEM files the server and the clients
// read like real ones. Keys are P-256, so a thousand handshakes stay cheap.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace bungeo::testing {

class TestCertificates {
public:
    struct Issued {
        std::string certFile;  // the certificate, then the authority's (a chain as servers serve it)
        std::string keyFile;
    };

    /// Makes the authority and writes its certificate to `dir`/ca.pem.
    explicit TestCertificates(std::filesystem::path dir,
                              const std::string& authority = "bungeo test authority")
        : dir_(std::move(dir)) {
        std::filesystem::create_directories(dir_);
        caKey_ = NewKey();
        caCert_ = NewCertificate(authority, caKey_.get(), -3600, 86400);
        // Issuer equal to subject, together with signing by its own key, makes this a self-signed
        // root.
        X509_set_issuer_name(caCert_.get(), X509_get_subject_name(caCert_.get()));
        AddExtension(caCert_.get(), caCert_.get(), NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(caCert_.get(), caCert_.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
        Sign(caCert_.get(), caKey_.get());
        // Just the certificate reaches the disk; the authority's private key lives and dies with
        // this object, so a second instance cannot issue under this one's root.
        WriteCertificates(CaFile(), {caCert_.get()});
    }

    std::string CaFile() const { return (dir_ / "ca.pem").string(); }

    /// A server certificate named `name` (its files `name`.pem and `name`.key) for `altNames`
    /// ("DNS:localhost", "IP:127.0.0.1"), valid from `fromSeconds` to `untilSeconds` around now.
    Issued Issue(const std::string& name, const std::string& altNames, long fromSeconds = -3600,
                 long untilSeconds = 86400) const {
        // The offsets count from now, so -7200 to -3600 gives an already expired certificate and
        // 3600 to 7200 one that is not valid yet. Reusing a `name` overwrites its earlier files.
        Key key = NewKey();
        Certificate cert = NewCertificate(name, key.get(), fromSeconds, untilSeconds);
        X509_set_issuer_name(cert.get(), X509_get_subject_name(caCert_.get()));
        AddExtension(cert.get(), caCert_.get(), NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert.get(), caCert_.get(), NID_ext_key_usage, "serverAuth");
        AddExtension(cert.get(), caCert_.get(), NID_subject_alt_name, altNames);
        Sign(cert.get(), caKey_.get());
        Issued issued{(dir_ / (name + ".pem")).string(), (dir_ / (name + ".key")).string()};
        WriteCertificates(issued.certFile, {cert.get(), caCert_.get()});
        WriteKey(issued.keyFile, key.get());
        return issued;
    }

private:
    using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
    using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

    static Key NewKey() {
        Key key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
        if (!key) {
            throw std::runtime_error("cannot make a test key");
        }
        return key;
    }

    Certificate NewCertificate(const std::string& commonName, EVP_PKEY* key, long fromSeconds,
                               long untilSeconds) const {
        Certificate cert(X509_new(), &X509_free);
        // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
        X509_set_version(cert.get(), 2);
        // The authority takes serial 1 and the issued certificates 2, 3 and so on, keeping them
        // distinct under one issuer.
        ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), ++serial_);
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), fromSeconds);
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), untilSeconds);
        X509_set_pubkey(cert.get(), key);
        X509_NAME* subject = X509_get_subject_name(cert.get());
        X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
        return cert;
    }

    static void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
        // A value OpenSSL cannot parse, such as a malformed alternative name, yields null here and
        // ends in the exception below.
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
        if (extension == nullptr || X509_add_ext(cert, extension, -1) != 1) {
            throw std::runtime_error("cannot add the test certificate extension " + value);
        }
        // X509_add_ext stored a copy, so this one is still ours to free.
        X509_EXTENSION_free(extension);
    }

    static void Sign(X509* cert, EVP_PKEY* key) {
        if (X509_sign(cert, key, EVP_sha256()) <= 0) {
            throw std::runtime_error("cannot sign a test certificate");
        }
    }

    static void WriteCertificates(const std::string& path, const std::vector<X509*>& certs) {
        std::FILE* file = std::fopen(path.c_str(), "w");
        if (file == nullptr) {
            throw std::runtime_error("cannot write " + path);
        }
        for (X509* cert : certs) {
            PEM_write_X509(file, cert);
        }
        std::fclose(file);
    }

    static void WriteKey(const std::string& path, EVP_PKEY* key) {
        std::FILE* file = std::fopen(path.c_str(), "w");
        if (file == nullptr) {
            throw std::runtime_error("cannot write " + path);
        }
        // No cipher and no passphrase callback: the key is written unencrypted, so a server can
        // load it unattended.
        PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(file);
    }

    std::filesystem::path dir_;
    // A function-pointer deleter has to be supplied even for an empty pointer; the constructor
    // body fills in the key and the certificate.
    Key caKey_{nullptr, &EVP_PKEY_free};
    Certificate caCert_{nullptr, &X509_free};
    mutable long serial_ = 0;
};

}  // namespace bungeo::testing
