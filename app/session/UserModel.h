/*
 * Plain value record of the user fields of a login reply, with public members and no behaviour.
 */
#pragma once

#include <QObject>
#include <QString>

// The user record of a login reply's "user" member.
class UserModel
{
    // The gadget properties expose each member under its own name to the meta-object system, so
    // renaming a member also renames the property that name-based access uses.
    Q_GADGET
    Q_PROPERTY(QString card_no MEMBER card_no)
    Q_PROPERTY(QString email MEMBER email)
    Q_PROPERTY(QString organ_id MEMBER organ_id)
    Q_PROPERTY(QString user_id MEMBER user_id)
    Q_PROPERTY(QString user_code MEMBER user_code)
    Q_PROPERTY(QString user_name MEMBER user_name)
    Q_PROPERTY(QString user_no MEMBER user_no)
    Q_PROPERTY(QString user_sex MEMBER user_sex)
    Q_PROPERTY(QString full_head_url MEMBER full_head_url)
    Q_PROPERTY(QString head_url MEMBER head_url)
    Q_PROPERTY(QString mobile MEMBER mobile)
    Q_PROPERTY(QString site_id MEMBER site_id)
    Q_PROPERTY(int user_type MEMBER user_type)
public:
    QString card_no;
    QString email;
    QString organ_id;
    QString user_id;
    QString user_code;
    QString user_name;
    QString user_no;
    QString user_sex;
    QString full_head_url;
    QString head_url;
    QString mobile;
    QString site_id;
    // user_type is the only numeric field and defaults to 0; user_sex is kept as text here, unlike
    // the number in QXShareUserInfo.
    int user_type = 0;
};
