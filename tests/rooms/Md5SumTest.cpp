/*
 * Pins the text digest against fixed values first, then uses that same function as the yardstick
 * for the two password helpers. The helpers are therefore only as well checked as the table of
 * digests. Both give the plain digest for a non-empty password and part ways on the empty one,
 * where one returns no value and the other an empty string.
 */
#include "game/rooms/Md5Sum.h"

#include <gtest/gtest.h>

#include <string>

using ew::game::CreateFormMd5Sum;
using ew::game::Md5Hex;
using ew::game::PasswordWindowMd5Sum;

// The published test suite of the algorithm, plus lengths around the padding boundaries (55, 56,
// 63, 64 bytes) where a second padding block starts, and text that is not ASCII.
TEST(Md5Sum, PublishedDigestsInLowerCaseHex) {
    // At 55 bytes, one marker byte and eight length bytes make 64, exactly one block; 56 makes 65
    // and needs a second.
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {"p\xc3\xa4ss", "9cb017269b4d82e205ab28e304372ea6"},
    };
    for (const auto& c : cases) {
        const std::string digest = Md5Hex(c.text);
        EXPECT_EQ(digest, c.digest) << "length " << c.text.size();
        EXPECT_EQ(digest.size(), 32u);
    }
}

TEST(Md5Sum, EmptyPasswordMeansNoPasswordOnTheFormAndEmptyTextInTheWindow) {
    EXPECT_FALSE(CreateFormMd5Sum("").has_value());
    EXPECT_EQ(PasswordWindowMd5Sum(""), "");
    // An optional without a value never equals a string, so this also proves that a value is
    // present.
    EXPECT_EQ(CreateFormMd5Sum("secret"), Md5Hex("secret"));
    EXPECT_EQ(PasswordWindowMd5Sum("secret"), Md5Hex("secret"));
    // Letter case is part of the password.
    EXPECT_NE(PasswordWindowMd5Sum("Secret"), PasswordWindowMd5Sum("secret"));
}
