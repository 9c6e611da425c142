#pragma once

#include "app/portal/ResponseBlock.h"

#include <QSizeF>
#include <QString>
#include <QVariant>

// The catalogue of portal operations: each builds its parameters and sends them as a GET with
// its module path ("action") and operation name ("start") through the shared
// BaseRequestManager. A text argument that is null is sent as the empty text.
class RequestInterface
{
public:
    // The current organization (the chosen school's site code) that every request carries.
    static void setOrganization(const QString &organization);
    static QString getCurrentOrganization();

    static void studentTeacherLoginWithAccount(const QString &account, const QString &userPwd, ResponseBlock response);
    static void patriarchalLoginWithAccount(const QString &account, const QString &userPwd, ResponseBlock response);
    static void verifyAccountWithUserNo(const QString &userNo, const QString &cardNo, ResponseBlock response);
    static void verifyPatriarchAccountWithUserName(const QString &userName, const QString &cardNo, ResponseBlock response);
    static void requsetSiteWithSearchkey(const QString &searchkey, ResponseBlock response);
    static void settingAccountWithUserID(const QString &userID, const QString &userCode, const QString &password,
                                         ResponseBlock response);
    static void settingPatriarchAccountWithUserID(const QString &userID, const QString &userCode,
                                                  const QString &password, ResponseBlock response);
    static void getSchoolDataWithResponse(ResponseBlock response);
    static void checkAppUpdateWithCurNo(const QString &curNo, const QString &app_name, ResponseBlock response);
    static void bindUserInfoEntrance(const QVariant &entrance, const QVariant &site_id, const QVariant &reg_id,
                                     const QVariant &user_id, const QVariant &user_type, const QVariant &im_type,
                                     const QVariant &dev_type, const QVariant &app_type, ResponseBlock response);
    static void requestSchoolInfo(ResponseBlock response);
    static void studentAndTeacherLoginWithAccount(const QString &account, const QString &userPwd, ResponseBlock response);
    static void requestSchoolLogo(const QString &site_id, ResponseBlock response);
    static void requestAd(ResponseBlock response);
    // dev_type is not used: the operation always sends the number 1.
    static void bindGeTuiWithC_id(const QString &c_id, const QString &user_id, const QString &dev_type,
                                  ResponseBlock response);
    static void unbindGeTuiWithC_id(const QString &c_id, const QString &user_id, ResponseBlock response);
    // type: the number 2 on the parent road, 1 on the other.
    static void loginForAppWeixinWithCode(const QString &code, const QVariant &type, ResponseBlock response);
    static void accountBindWechatWithUserCode(const QString &userCode, const QString &userPwd, const QString &union_id,
                                              const QString &open_id, const QString &nick, const QString &timestamp,
                                              const QString &sign, const QString &bind_type,
                                              const QString &login_type, ResponseBlock response);
    static void tokenLogin(const QString &token, ResponseBlock response);
    static void requestAgreementUser(ResponseBlock response);
    static void requestAgreementPrivacy(ResponseBlock response);

    // The "resolution_pixel" of the advert request for a screen mode of the given pixel size.
    static QString resolutionPixel(const QSizeF &modeSize);
};
